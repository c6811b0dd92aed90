#include "DataPaths.h"

namespace rendo {

std::string JoinDataPath(const std::string& folder, const std::string& file)
{
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) {
        return folder + file;
    }
    const bool windowsStyle = folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos;
    return folder + (windowsStyle ? '\\' : '/') + file;
}

} // namespace rendo
