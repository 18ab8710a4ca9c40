/* A small application module for the loader tests. Every entry appends
   its name to the file named by LOD_TEST_APP_LOG, so the calls survive the
   module's release. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static void record(const char* entry)
{
    const char* path = getenv("LOD_TEST_APP_LOG");
    FILE* log = path ? fopen(path, "a") : NULL;
    if (log) {
        fprintf(log, "%s\n", entry);
        fclose(log);
    }
}

void App_TestApp_Init(void)
{
    record("Init");
}

uint32_t App_TestApp_Main(uint32_t param1, uint32_t param2)
{
    record("Main");
    return param1 + param2;
}

uint32_t Start17(uint32_t param1, uint32_t param2)
{
    record("Start17");
    return param1 * param2;
}

void App_TestApp_Clear(void)
{
    record("Clear");
}
