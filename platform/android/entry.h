#pragma once
// The native entry hook: the engine's Android start-up calls it once, when the game's native
// library has been loaded, with the JNI environment of that thread. It starts the game through
// game/shell/GameEntry.h, as the desktop does.
#include <jni.h>

extern "C" void kestrine_entry(JNIEnv* env);
