package com.tovikgames.brasketh.quarlton;

import java.nio.charset.StandardCharsets;

/**
 * The host activity the game's native code calls for everything beyond the engine: advertisements,
 * the rating page, the maker's store and portal pages and analytics events.
 *
 * <p>Every method is static, returns at once and answers nothing. This desktop build has no ads, store
 * or analytics service behind it: each request prints one line to standard output, so whoever runs the
 * game sees exactly what the host was asked, in order, e.g. {@code host analytics MAIN SETTING "" 0}.
 */
public final class AppActivity {
    private AppActivity() {}

    public static void openRate() {
        say("openRate");
    }

    public static void showBannerAd() {
        say("showBannerAd");
    }

    public static void hideBannerAd() {
        say("hideBannerAd");
    }

    public static void showNativeAd() {
        say("showNativeAd");
    }

    public static void hideNativeAd() {
        say("hideNativeAd");
    }

    public static void showInsertAd() {
        say("showInsertAd");
    }

    public static void gotoDeveloper() {
        say("gotoDeveloper");
    }

    public static void gotoTovikProtal() {
        say("gotoTovikProtal");
    }

    /** Category and action are plain words; the label is quoted so that an empty one shows as "". */
    public static void analytics(String category, String action, String label, int value) {
        say("analytics " + category + " " + action + " " + quoted(label) + " " + value);
    }

    // Always UTF-8, whatever the machine's locale: a label may be any text.
    private static void say(String request) {
        byte[] line = ("host " + request + "\n").getBytes(StandardCharsets.UTF_8);
        System.out.write(line, 0, line.length);
        System.out.flush();
    }

    // A label is free text (a file name, an address): escape what would break the one-line form.
    private static String quoted(String text) {
        if (text == null) {
            return "null";
        }
        StringBuilder out = new StringBuilder(text.length() + 2).append('"');
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            switch (c) {
                case '"': out.append("\\\""); break;
                case '\\': out.append("\\\\"); break;
                case '\n': out.append("\\n"); break;
                case '\r': out.append("\\r"); break;
                default: out.append(c);
            }
        }
        return out.append('"').toString();
    }
}
