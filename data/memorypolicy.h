#pragma once

namespace vantrel
{

// Freed memory stays with the process for the next file, list or
// comparison, instead of going back to the system after each big
// operation and being faulted in again page by page, which costs more than
// the work itself on some virtual machines. What a program keeps is at
// most what its largest operation used. Called once, first thing, by each
// program. False where the allocator is another (a sanitizer's, a C
// library without these settings) and gives memory back as it likes.
bool keepFreedMemoryForReuse();

}  // namespace vantrel
