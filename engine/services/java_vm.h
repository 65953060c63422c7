#pragma once
// The Java VM behind the host bridge, for the platform code (never the game): Android hands over
// the app's VM, the host tests reach the VM the bridge started.
#include <jni.h>

namespace ke {

// Android: the VM that loaded the game's library (JNI_OnLoad or the entry hook). Call it on the
// app's main thread: the class loader of that thread is kept, so that the host activity's class
// is found from any thread later. Null detaches the bridge from any VM.
void useJavaVM(JavaVM* vm);

// The VM in use, or null.
JavaVM* getJavaVM();

// The calling thread's JNI environment, attaching the thread to the VM when it is not yet; null
// without a VM.
JNIEnv* getJavaEnv();

}  // namespace ke
