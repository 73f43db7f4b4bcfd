/*
 * Builds the opaque history window by handing the base its corner radius of 20 and false, with the
 * items, callbacks and services passed on unchanged.
 */
#include "ClipboardSearchWindowCompat.h"

ClipboardSearchWindowCompat::ClipboardSearchWindowCompat(const QList<ClipboardItem> &items,
                                                         Callbacks callbacks,
                                                         ClipboardSearchWindowServices services)
    : ClipboardSearchWindowBase({windowCornerRadius, false}, items, std::move(callbacks),
                                std::move(services))
{ }
