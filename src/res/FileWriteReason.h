#pragma once
// Why a file could not be written, in the interface's language, for a message box that
// names the file itself.

#include "platform/WholeFileWriter.h"

#include <QString>

QString FileWriteReasonText(const FileWriteResult& failure);
