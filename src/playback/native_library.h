#pragma once

// The app's native helper library (DLNA control, embedded lyrics, image helpers). Its
// bindings are set up once per process; a second init is an error (std::logic_error).
namespace NativeLibrary {
void init();
bool isInitialized();
} // namespace NativeLibrary

// Checks that the media engine (libmpv) is loaded and speaks the client API this app was
// built for; throws std::runtime_error naming the library otherwise.
void initMediaEngine();
