// The translation unit the shared precompiled headers are made for
// (cmake/CompileSpeed.cmake); it compiles to nothing.
