// Answers for the dialog test hooks (wx/testing.h): a dialog of type D is
// answered by a function that may look at it (and set it up) first.
#pragma once
#include <functional>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

template <class D>
class DialogAnswer : public wxExpectModalBase<D, DialogAnswer<D>>
{
public:
    explicit DialogAnswer(std::function<int(D*)> answer) : answer(std::move(answer)) {}

protected:
    int OnInvoked(D* dlg) const override { return answer(dlg); }

private:
    std::function<int(D*)> answer;
};
using FileDialogAnswer = DialogAnswer<wxFileDialog>;
using DirDialogAnswer = DialogAnswer<wxDirDialog>;
using MessageAnswer = DialogAnswer<wxMessageDialog>;
