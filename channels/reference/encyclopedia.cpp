#include "channels/reference/encyclopedia.h"

#include "channels/reference/query_frame.h"

constinit const StepDef encyclopedia_steps[1] = {
    {.label = "[step11]", .run = offset_page_jump},
};
