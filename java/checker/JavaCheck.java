// Run by the launcher on each Java it finds ("java -jar JavaCheck.jar"): prints what that JVM
// says about itself as key=value lines. Compiled for Java 8, the oldest runtime the game's
// versions ask for, so every runtime worth listing can answer.
public final class JavaCheck {
    private static final String[] KEYS = {"os.arch", "java.version", "java.vendor"};

    private JavaCheck() {}

    public static void main(String[] args) {
        int missing = 0;
        for (String key : KEYS) {
            String value = System.getProperty(key);
            if (value == null) {
                missing++;
                continue;
            }
            System.out.println(key + "=" + value);
        }
        // Exit code 1 tells the launcher this Java failed; a JVM without one of the keys is
        // reported through the missing line instead.
        System.exit(missing == 0 ? 0 : 2);
    }
}
