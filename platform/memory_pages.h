#pragma once
// Hints about fresh memory to the system's page handling.
#include <cstddef>

// Asks for transparent huge pages over the whole 2 MiB ranges inside memory, before it is
// first touched. Fresh pages arrive one fault at a time, and on some machines a fault
// costs more than filling the page; huge pages make 512 times fewer faults. Blocks too
// small to hold a whole huge page are left alone. Only a hint: nothing changes if the
// system declines.
void AdviseHugePages(void* memory, std::size_t bytes);
