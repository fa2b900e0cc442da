// The shared library's own translation unit; the exported code comes from the engine libraries and,
// as the decoder front end arrives, from this folder.
