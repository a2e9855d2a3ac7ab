package org.vivivovudovid;

import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.List;

/** Calls the main class's static main with the script's parameters. */
public final class StandardLauncher implements Launcher {
    @Override
    public void launch(LaunchScript script) throws Exception {
        String mainClass = script.value("mainClass", "");
        if (mainClass.isEmpty())
            throw new IllegalArgumentException("The launch script names no main class");
        invokeMain(mainClass, gameArguments(script));
    }

    /** The parameters, then the join target and window size the launcher sends on lines of their own. */
    public static List<String> gameArguments(LaunchScript script) {
        List<String> arguments = new ArrayList<String>(script.values("param"));
        String server = script.value("serverAddress", "");
        String port = script.value("serverPort", "25565");
        String world = script.value("worldName", "");
        if (!server.isEmpty()) {
            if (script.hasTrait("feature:is_quick_play_multiplayer")) {
                arguments.add("--quickPlayMultiplayer");
                arguments.add(server + ":" + port);
            } else {
                arguments.add("--server");
                arguments.add(server);
                arguments.add("--port");
                arguments.add(port);
            }
        } else if (!world.isEmpty() && script.hasTrait("feature:is_quick_play_singleplayer")) {
            arguments.add("--quickPlaySingleplayer");
            arguments.add(world);
        }
        int[] size = windowSize(script.value("windowParams", ""));
        if (size != null && !arguments.contains("--width")) {
            arguments.add("--width");
            arguments.add(Integer.toString(size[0]));
            arguments.add("--height");
            arguments.add(Integer.toString(size[1]));
        }
        return arguments;
    }

    /** Width and height of "WxH"; null for "maximized" or a size the game could not use. */
    public static int[] windowSize(String window) {
        int x = window.indexOf('x');
        if (x <= 0)
            return null;
        try {
            int width = Integer.parseInt(window.substring(0, x));
            int height = Integer.parseInt(window.substring(x + 1));
            return width > 0 && height > 0 ? new int[] {width, height} : null;
        } catch (NumberFormatException e) {
            return null;
        }
    }

    public static void invokeMain(String className, List<String> arguments) throws Exception {
        Class<?> type = Class.forName(className, true, ClassLoader.getSystemClassLoader());
        Method main = type.getMethod("main", String[].class);
        if (!Modifier.isStatic(main.getModifiers()))
            throw new NoSuchMethodException(className + ".main is not static");
        main.invoke(null, (Object) arguments.toArray(new String[0]));
    }
}
