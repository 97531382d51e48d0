/*
 * Maps the legacy error numbers to their description texts and builds SxError, which keeps the
 * number, the description and a what() string made of both. The one-argument constructor takes its
 * description from ErrorDescription.
 */
#include "platform/SxError.h"

namespace sx {

QString ErrorDescription(int number)
{
    // Any number not listed, 0 and negatives included, gets the generic application-defined text.
    switch (number) {
    case ErrInvalidCall: return QStringLiteral("Invalid procedure call or argument");
    case ErrOverflow: return QStringLiteral("Overflow");
    case ErrOutOfMemory: return QStringLiteral("Out of memory");
    case ErrSubscript: return QStringLiteral("Subscript out of range");
    case ErrDivisionByZero: return QStringLiteral("Division by zero");
    case ErrTypeMismatch: return QStringLiteral("Type mismatch");
    case ErrOutOfStack: return QStringLiteral("Out of stack space");
    case ErrDuplicateKey:
        return QStringLiteral("This key is already associated with an element of this collection");
    case ErrBadFileName: return QStringLiteral("Bad file name or number");
    case ErrFileNotFound: return QStringLiteral("File not found");
    case ErrFileAlreadyOpen: return QStringLiteral("File already open");
    case ErrDeviceIO: return QStringLiteral("Device I/O error");
    case ErrPermissionDenied: return QStringLiteral("Permission denied");
    case ErrPathFileAccess: return QStringLiteral("Path/File access error");
    case ErrPathNotFound: return QStringLiteral("Path not found");
    case ErrObjectNotSet: return QStringLiteral("Object variable or With block variable not set");
    case ErrMemberNotFound: return QStringLiteral("Object doesn't support this property or method");
    case ErrNoCurrentRecord: return QStringLiteral("No current record.");
    case ErrFileNotFoundDb: return QStringLiteral("Couldn't find file.");
    case ErrCantOpenDatabase: return QStringLiteral("Can't open database.");
    case ErrNotInCollection: return QStringLiteral("Item not found in this collection.");
    case ErrTableNotFound: return QStringLiteral("Can't find the input table or query.");
    case ErrUnrecognizedFormat: return QStringLiteral("Unrecognized database format.");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

// Members initialise in declaration order, so description_ is ready when what_ is built:
// SxError(53) gives "53 File not found". what_ is stored so that the pointer what() returns lives
// as long as the error.
SxError::SxError(int number, QString description)
    : number_(number), description_(std::move(description)),
      what_(QString::number(number_).toStdString() + " " + description_.toStdString())
{
}

// Delegates to the two-argument constructor.
SxError::SxError(int number) : SxError(number, ErrorDescription(number)) {}

} // namespace sx
