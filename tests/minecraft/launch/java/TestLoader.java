import java.io.File;
import java.util.Arrays;

/**
 * Stands in for a mod loader: names itself, writes each jar it finds in the game folder's
 * "mods" folder, one "mod:<file name>" a line in name order, then runs the game as a loader does.
 */
public final class TestLoader {
    public static void main(String[] args) throws InterruptedException {
        System.out.println("loader:TestLoader");
        File[] jars = new File("mods").listFiles((folder, name) -> name.endsWith(".jar"));
        if (jars != null) {
            Arrays.sort(jars);
            for (File jar : jars)
                System.out.println("mod:" + jar.getName());
        }
        TestGame.main(args);
    }
}
