#include "editor.h"
#include "memorypolicy.h"

int main(int argc, char **argv)
{
    vantrel::keepFreedMemoryForReuse();
    return runEditor(argc, argv);
}
