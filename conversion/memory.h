#pragma once

#include <cstddef>

namespace sequora {

// Asks the system to back the whole 2 MiB pages inside [data, data + size) with large pages
// where it offers them for the asking (Linux's transparent huge pages); elsewhere it does
// nothing. A list that grows to millions of entries is otherwise filled one 4 KiB page fault
// at a time, and in a virtual machine those faults cost more than reading the project.
void PreferLargePages(void* data, std::size_t size);

}  // namespace sequora
