/*
 * Decodes the PNG pictures compiled into the program into a wxImage, then turns it into a bitmap
 * or an icon. Each step hands on an invalid object when the step before it failed. Only the image
 * step logs, so one failure gives one logged error.
 */
#include "Resources.h"

#include "EmbeddedResources.h"
#include "LogHelper.h"

#include <wx/log.h>
#include <wx/mstream.h>

namespace
{
void EnsurePngHandler()
{
    // Registers the PNG decoder only when none is registered yet, so repeated loads add no second
    // handler.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}
} // namespace

wxImage LoadResourceImage(const char* name)
{
    const EmbeddedResource* resource = FindEmbeddedResource(name);
    if (!resource)
    {
        LOG_ERROR("LoadResourceImage", "Error - Resource not found:\n%s", wxString(name));
        return wxImage();
    }
    EnsurePngHandler();
    wxImage image;
    {
        // The decoder's own complaints would only repeat ours.
        wxLogNull quiet;
        wxMemoryInputStream in(resource->data, resource->size);
        image.LoadFile(in, wxBITMAP_TYPE_PNG);
    }
    if (!image.IsOk())
        LOG_ERROR("LoadResourceImage", "Error - Resource could not be decoded:\n%s", wxString(name));
    return image;
}

wxBitmap LoadResourceBitmap(const char* name)
{
    wxImage image = LoadResourceImage(name);
    // A failed image was already logged, so the empty bitmap is returned without a second message.
    if (!image.IsOk())
        return wxBitmap();
    return wxBitmap(image);
}

wxIcon LoadResourceIcon(const char* name)
{
    wxIcon icon;
    wxBitmap bitmap = LoadResourceBitmap(name);
    if (bitmap.IsOk())
        icon.CopyFromBitmap(bitmap);
    return icon;
}
