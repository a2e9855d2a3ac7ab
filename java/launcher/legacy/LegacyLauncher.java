package org.vivivovudovid.legacy;

import java.applet.Applet;
import java.applet.AppletContext;
import java.applet.AppletStub;
import java.awt.BorderLayout;
import java.awt.Dimension;
import java.awt.Frame;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.net.URL;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

import org.vivivovudovid.LaunchScript;
import org.vivivovudovid.Launcher;
import org.vivivovudovid.StandardLauncher;

/**
 * Starts old game versions: those with an applet class run as an applet in a window of their
 * own, the way a web page once hosted them; the others get their main class called with the
 * player name and session, as the old launchers did.
 */
public final class LegacyLauncher implements Launcher {
    @Override
    public void launch(LaunchScript script) throws Exception {
        String appletClass = script.value("appletClass", "");
        if (appletClass.isEmpty()) {
            List<String> arguments = new ArrayList<String>();
            arguments.add(script.value("userName", "Player"));
            arguments.add(script.value("sessionId", "-"));
            arguments.addAll(StandardLauncher.gameArguments(script));
            StandardLauncher.invokeMain(script.value("mainClass", ""), arguments);
            return;
        }
        runApplet(script, appletClass);
    }

    @SuppressWarnings("deprecation")
    private static void runApplet(LaunchScript script, String appletClass) throws Exception {
        final Applet applet = (Applet) Class.forName(appletClass, true, ClassLoader.getSystemClassLoader())
            .getDeclaredConstructor().newInstance();
        final Map<String, String> parameters = new HashMap<String, String>();
        parameters.put("username", script.value("userName", "Player"));
        parameters.put("sessionid", script.value("sessionId", "-"));
        parameters.put("stand-alone", "true");
        parameters.put("fullscreen", "false");
        String server = script.value("serverAddress", "");
        if (!server.isEmpty()) {
            parameters.put("server", server);
            parameters.put("port", script.value("serverPort", "25565"));
        }
        applet.setStub(new AppletStub() {
            public boolean isActive() {
                return true;
            }

            public URL getDocumentBase() {
                return codeBase();
            }

            public URL getCodeBase() {
                return codeBase();
            }

            public String getParameter(String name) {
                return parameters.get(name);
            }

            public AppletContext getAppletContext() {
                return null;
            }

            public void appletResize(int width, int height) {
            }
        });

        final Frame frame = new Frame(script.value("windowTitle", "Minecraft"));
        frame.setLayout(new BorderLayout());
        frame.add(applet, BorderLayout.CENTER);
        String window = script.value("windowParams", "854x480");
        int[] size = StandardLauncher.windowSize(window);
        applet.setPreferredSize(size != null ? new Dimension(size[0], size[1]) : new Dimension(854, 480));
        frame.pack();
        if (window.equals("maximized"))
            frame.setExtendedState(Frame.MAXIMIZED_BOTH);
        frame.setLocationRelativeTo(null);
        frame.addWindowListener(new WindowAdapter() {
            @Override
            public void windowClosing(WindowEvent event) {
                applet.stop();
                applet.destroy();
                System.exit(0);
            }
        });
        frame.setVisible(true);
        applet.init();
        applet.start();
    }

    private static URL codeBase() {
        try {
            return new URL("http://www.minecraft.net/game/");
        } catch (Exception e) {
            return null;
        }
    }
}
