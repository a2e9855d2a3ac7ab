import java.io.File;

/**
 * Stands in for the game: writes what it was given, one fact a line, a log4j event, a plain
 * levelled line, the session line and the player line the real game writes, waits TEST_GAME_SLEEP_MS
 * milliseconds when told to, and exits with the code TEST_GAME_EXIT names (0 without it).
 */
public final class TestGame {
    public static void main(String[] args) throws InterruptedException {
        String session = "-";
        String player = "-";
        for (int i = 0; i < args.length; ++i) {
            System.out.println("arg:" + args[i]);
            if (args[i].equals("--session") && i + 1 < args.length)
                session = args[i + 1];
            if (args[i].equals("--username") && i + 1 < args.length)
                player = args[i + 1];
        }
        System.out.println("classpath:" + System.getProperty("java.class.path"));
        System.out.println("librarypath:" + System.getProperty("java.library.path"));
        System.out.println("workdir:" + new File("").getAbsolutePath());
        String[] variables = {"INST_NAME", "INST_ID", "NO_COLOR", "CUSTOM_VARIABLE"};
        for (String name : variables)
            System.out.println("env:" + name + "=" + System.getenv(name));
        System.out.println("jarmod:" + (TestGame.class.getResource("/jarmod.txt") != null));
        System.out.println("<log4j:Event logger=\"TestGame\" timestamp=\"" + System.currentTimeMillis()
                + "\" level=\"WARN\" thread=\"main\"><log4j:Message><![CDATA[game warning]]></log4j:Message>"
                + "</log4j:Event>");
        System.out.println("[12:00:00] [main/ERROR]: plain error");
        System.out.println("Session ID is " + session);
        System.out.println("Setting user: " + player);
        System.out.flush();
        String sleep = System.getenv("TEST_GAME_SLEEP_MS");
        if (sleep != null)
            Thread.sleep(Long.parseLong(sleep));
        String exit = System.getenv("TEST_GAME_EXIT");
        System.exit(exit == null ? 0 : Integer.parseInt(exit));
    }
}
