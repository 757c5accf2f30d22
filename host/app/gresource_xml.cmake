# Writes a GResource manifest listing every file of the built interface.
file(GLOB_RECURSE files RELATIVE ${UI_DIR} ${UI_DIR}/*)
list(SORT files)
set(body "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"/dev/tallyfern/ui\">\n")
foreach(f IN LISTS files)
  string(APPEND body "    <file>${f}</file>\n")
endforeach()
string(APPEND body "  </gresource>\n</gresources>\n")
file(WRITE ${XML} "${body}")
