package org.vivivovudovid;

/** Starts the game a launch script describes. */
public interface Launcher {
    void launch(LaunchScript script) throws Exception;
}
