# Writes the viewer's script and style sheet into a header as string
# literals, so that tolvane-view's pages carry them inline.
# cmake -DJS=viewer.js -DCSS=viewer.css -DOUT=viewerassets.h -P embed.cmake
file(READ ${JS} js)
file(READ ${CSS} css)
string(FIND "${js}${css}" ")TOLVANEVIEW\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "the viewer's sources contain the literal's closing delimiter")
endif()
file(WRITE ${OUT}.tmp "// Generated from src/view/viewer.js and viewer.css by cmake/embed.cmake.\n#pragma once\n\nnamespace tolvane::view {\n\ninline constexpr const char* kViewerJs = R\"TOLVANEVIEW(${js})TOLVANEVIEW\";\ninline constexpr const char* kViewerCss = R\"TOLVANEVIEW(${css})TOLVANEVIEW\";\n\n}  // namespace tolvane::view\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
