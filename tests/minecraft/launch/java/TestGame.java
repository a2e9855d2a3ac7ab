import java.io.File;

/**
 * Stands in for the game: writes what it was given, one fact a line, and exits with the code
 * TEST_GAME_EXIT names (0 without it).
 */
public final class TestGame {
    public static void main(String[] args) {
        for (String arg : args)
            System.out.println("arg:" + arg);
        System.out.println("classpath:" + System.getProperty("java.class.path"));
        System.out.println("librarypath:" + System.getProperty("java.library.path"));
        System.out.println("workdir:" + new File("").getAbsolutePath());
        String[] variables = {"INST_NAME", "INST_ID", "NO_COLOR", "CUSTOM_VARIABLE"};
        for (String name : variables)
            System.out.println("env:" + name + "=" + System.getenv(name));
        System.out.flush();
        String exit = System.getenv("TEST_GAME_EXIT");
        System.exit(exit == null ? 0 : Integer.parseInt(exit));
    }
}
