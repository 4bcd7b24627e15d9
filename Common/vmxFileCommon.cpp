#include "vmxFileCommon.h"

#include "LogHelper.h"

namespace vmFileCommon
{
void OpenFailedMessage(wxString fileName)
{
    LOG_ERROR("vmFileCommon::OpenFailedMessage", "Error - Failed to open file:\n%s", fileName);
}

void FileNotFoundMessage(wxString fileName)
{
    LOG_ERROR("vmFileCommon::FileNotFoundMessage", "Error - File not found:\n%s", fileName);
}

void FileWriteErrorMessage(wxString fileName)
{
    LOG_ERROR("vmFileCommon::FileWriteErrorMessage", "Error Writing to File:\n%s", fileName);
}

void FileReadErrorMessage(wxString fileName)
{
    LOG_ERROR("vmFileCommon::FileReadErrorMessage", "Error Reading from File:\n%s", fileName);
}

void FileNotReadableMessage(wxString fileName)
{
    LOG_ERROR("vmFileCommon::FileNotReadableMessage", "Error - No read permission on file:\n%s",
              fileName);
}
} // namespace vmFileCommon
