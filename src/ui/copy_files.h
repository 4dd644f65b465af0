// COPYFILES: copies files in blocks under a dialog with the source, the
// target, the bytes copied, a meter for the file and one for all bytes.
// Every source is checked first: a missing one is reported ("Archivo no
// encontrado: " + name) and nothing is copied. A target that cannot be
// written is reported too, and the copy stops there.
#pragma once

#include <string>
#include <vector>

namespace ui {

// True when every file was copied.
bool COPYFILES(const std::vector<std::string>& sources, const std::vector<std::string>& targets,
               long block_size = 10000);

}  // namespace ui
