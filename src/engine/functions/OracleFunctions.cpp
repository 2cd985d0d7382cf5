#include "engine/functions/OracleFunctions.h"

#include <sqlite3.h>

namespace veld::engine {

bool registerOracleFunctions(sqlite3 *, FunctionContext *, QString *)
{
    // The functions are registered here as they are written.
    return true;
}

}  // namespace veld::engine
