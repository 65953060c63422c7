#pragma once
// The Java VM behind the engine's host bridge, for the platform code (never the game): Android
// hands over the app's VM, the desktop and the host tests start one inside the process. Either way
// the VM becomes the bridge's host, so that ke::JavaBridge calls reach it.
#include <jni.h>

#include <string>
#include <vector>

namespace jvm {

// Android: the VM that loaded the game's library (JNI_OnLoad or the entry hook). Call it on the
// app's main thread: the class loader of that thread is kept, so that the host activity's class
// is found from any thread later. Null detaches the bridge from any VM.
void useJavaVM(JavaVM* vm);

// Starts a Java VM inside this process with the jars on its class path, looking for the JDK at
// $JAVA_HOME, /usr/lib/jvm/default-java and /usr/lib/jvm/java-17-openjdk-amd64, and makes it the
// bridge's host. A process has at most one VM: once one is up this only returns true. False (one
// log line) when no VM can be started; every host call is then a logged no-op.
// options are handed to the VM as they are (e.g. "-Xcheck:jni", "-Xmx64m").
bool startEmbeddedVM(const std::vector<std::string>& classPath, const std::vector<std::string>& options = {});

// The VM in use, or null.
JavaVM* getJavaVM();

// The calling thread's JNI environment, attaching the thread to the VM when it is not yet; null
// without a VM.
JNIEnv* getJavaEnv();

}  // namespace jvm
