package org.vivivovudovid;

import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.lang.reflect.InvocationTargetException;
import java.nio.charset.Charset;

/**
 * The program the launcher starts in place of the game: it reads the launch script from
 * standard input, waits for "launch" or "abort", then starts the game in this virtual machine.
 * The game's output goes to the launcher through the standard streams.
 */
public final class EntryPoint {
    private static final String LEGACY_LAUNCHER = "org.vivivovudovid.legacy.LegacyLauncher";

    private EntryPoint() {
    }

    public static void main(String[] args) {
        LaunchScript script;
        try {
            BufferedReader input = new BufferedReader(new InputStreamReader(System.in, Charset.forName("UTF-8")));
            script = LaunchScript.read(input);
        } catch (Exception e) {
            fail("Could not read the launch script: " + e.getMessage(), e);
            return;
        }
        if (script.command() == LaunchScript.Command.ABORT) {
            System.err.println("Launch aborted by the launcher.");
            return;
        }
        try {
            launcherFor(script).launch(script);
        } catch (InvocationTargetException e) {
            fail("The game threw an exception", e.getCause());
        } catch (Exception e) {
            fail("Could not start the game: " + e, e);
        }
    }

    private static Launcher launcherFor(LaunchScript script) throws Exception {
        if (!script.value("launcher", "standard").equals("legacy"))
            return new StandardLauncher();
        try {
            return (Launcher) Class.forName(LEGACY_LAUNCHER).getDeclaredConstructor().newInstance();
        } catch (ClassNotFoundException e) {
            throw new IllegalStateException("A legacy launch needs NewLaunchLegacy.jar on the class path");
        }
    }

    private static void fail(String message, Throwable cause) {
        System.err.println(message);
        if (cause != null)
            cause.printStackTrace();
        System.exit(1);
    }
}
