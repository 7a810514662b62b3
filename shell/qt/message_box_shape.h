#pragma once

class QMessageBox;

namespace quillet {

// Makes a message box at least as wide as its caption and title-bar buttons,
// so that the window manager does not cut the caption of a short message.
void KeepCaptionVisible(QMessageBox& box);

// Shows a long text (a message with a long file name) wrapped wherever a line
// is full, not only between words, so that a long name wraps instead of
// running off the box. The box's text() stays as given.
void WrapLongText(QMessageBox& box);

}  // namespace quillet
