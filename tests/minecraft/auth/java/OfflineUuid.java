import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.util.UUID;

// Prints, for every line of standard input, the UUID the game gives an offline player of that
// name. Names come through standard input as UTF-8 because the JVM decodes command-line
// arguments by the machine's locale.
public class OfflineUuid {
    public static void main(String[] args) throws IOException {
        BufferedReader in = new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
        String name;
        while ((name = in.readLine()) != null) {
            byte[] bytes = ("OfflinePlayer:" + name).getBytes(StandardCharsets.UTF_8);
            System.out.println(UUID.nameUUIDFromBytes(bytes));
        }
    }
}
