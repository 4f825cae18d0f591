#include "commandline.h"
#include "editor.h"
#include "memorypolicy.h"

int main(int argc, char **argv)
{
    // Asked before a display is looked for: help and version need none.
    if (const std::optional<int> status = answerHelpOrVersion(argc, argv, stdout))
        return *status;
    vantrel::keepFreedMemoryForReuse();
    return runEditor(argc, argv);
}
