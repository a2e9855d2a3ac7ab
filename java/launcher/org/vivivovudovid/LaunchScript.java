package org.vivivovudovid;

import java.io.BufferedReader;
import java.io.IOException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * The launch script the launcher writes to standard input: "key value" lines, ended by a line
 * "launch" or "abort". Keys may repeat ("param", "traits"); values run to the end of the line.
 */
public final class LaunchScript {
    /** What the launcher asked for after the script. */
    public enum Command { LAUNCH, ABORT }

    private static final Set<String> KNOWN_KEYS = new HashSet<String>(Arrays.asList(
        "mainClass", "appletClass", "worldName", "serverAddress", "serverPort", "param", "windowTitle",
        "windowParams", "launcherBrand", "launcherVersion", "instanceName", "instanceIconKey",
        "instanceIconPath", "userName", "sessionId", "traits", "onlineFixes", "launcher"));

    private final Map<String, List<String>> values = new LinkedHashMap<String, List<String>>();
    private Command command = Command.ABORT;

    /**
     * Reads lines until "launch" or "abort". The end of the input without either counts as
     * "abort": the launcher is gone. A key we do not know is refused, since it means launcher
     * and launcher library do not agree on what the game is to get.
     */
    public static LaunchScript read(BufferedReader input) throws IOException {
        LaunchScript script = new LaunchScript();
        String line;
        while ((line = input.readLine()) != null) {
            if (line.equals("launch")) {
                script.command = Command.LAUNCH;
                break;
            }
            if (line.equals("abort"))
                break;
            if (line.isEmpty())
                continue;
            int space = line.indexOf(' ');
            String key = space < 0 ? line : line.substring(0, space);
            String value = space < 0 ? "" : line.substring(space + 1);
            if (!KNOWN_KEYS.contains(key))
                throw new IOException("Unknown launch script key \"" + key + "\"");
            List<String> list = script.values.get(key);
            if (list == null) {
                list = new ArrayList<String>();
                script.values.put(key, list);
            }
            list.add(value);
        }
        return script;
    }

    public Command command() {
        return command;
    }

    /** The last value of the key, or the fallback when the script has none. */
    public String value(String key, String fallback) {
        List<String> list = values.get(key);
        return list == null || list.isEmpty() ? fallback : list.get(list.size() - 1);
    }

    public List<String> values(String key) {
        List<String> list = values.get(key);
        return list == null ? Collections.<String>emptyList() : Collections.unmodifiableList(list);
    }

    public boolean hasTrait(String trait) {
        return values("traits").contains(trait);
    }
}
