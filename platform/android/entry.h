#pragma once
// The native entry hook: the engine's Android start-up calls it once, when the game's native
// library has been loaded, with the JNI environment of that thread. The desktop front end calls it
// the same way before it drives ke::Application::getInstance().
#include <jni.h>

extern "C" void kestrine_entry(JNIEnv* env);
