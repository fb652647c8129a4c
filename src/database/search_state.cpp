/*
 * Gives callers one shared SearchState, whose abort flag is cleared when a run starts.
 */
#include "database/search_state.h"

#include "platform/program_state.h"

SearchState& Search()
{
    return Instance<SearchState>();
}

void SetSearchRunning(bool running)
{
    SearchState& search = Search();
    search.Running = running;
    if (running)
        search.Aborted = false;
}
