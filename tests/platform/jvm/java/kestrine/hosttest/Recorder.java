package kestrine.hosttest;

import java.util.ArrayList;
import java.util.List;

/** Stands in for the host activity: keeps what each static call received, for the test to read back. */
public final class Recorder {
    private static final List<Object[]> received = new ArrayList<>();

    private Recorder() {}

    public static void ping() {
        received.add(new Object[] {"ping"});
    }

    public static void analytics(String category, String action, String label, int value) {
        received.add(new Object[] {"analytics", category, action, label, value});
    }

    public static void text(String text) {
        received.add(new Object[] {"text", text});
    }

    /** Does nothing with its arguments: the cost of a call itself. */
    public static void sink(String category, String action, String label, int value) {}

    public static void fail() {
        throw new IllegalStateException("host is busy");
    }

    /** Every call so far, oldest first, and forgets them. */
    public static Object[][] take() {
        Object[][] calls = received.toArray(new Object[0][]);
        received.clear();
        return calls;
    }
}
