#pragma once
// The one error type of the player: a number and a description, as the legacy
// platform reported them. Operations throw it; the operation that owns the
// error boundary catches it and logs it through LogError.
#include <QString>
#include <exception>
#include <string>

namespace sx {

// Error numbers the legacy platform reports; lesson logs and callers rely on them.
enum ErrorNo : int {
    ErrInvalidCall = 5,        // Invalid procedure call or argument
    ErrOverflow = 6,           // Overflow
    ErrOutOfMemory = 7,        // Out of memory
    ErrSubscript = 9,          // Subscript out of range
    ErrDivisionByZero = 11,    // Division by zero
    ErrTypeMismatch = 13,      // Type mismatch
    ErrOutOfStack = 28,        // Out of stack space
    ErrBadFileName = 52,       // Bad file name or number
    ErrFileNotFound = 53,      // File not found
    ErrFileAlreadyOpen = 55,   // File already open
    ErrDeviceIO = 57,          // Device I/O error
    ErrPermissionDenied = 70,  // Permission denied
    ErrPathFileAccess = 75,    // Path/File access error
    ErrPathNotFound = 76,      // Path not found
    ErrObjectNotSet = 91,      // Object variable or With block variable not set
    ErrMemberNotFound = 438,   // Object doesn't support this property or method
    ErrDuplicateKey = 457,     // This key is already associated with an element of this collection
    ErrNoCurrentRecord = 3021, // No current record.
    ErrCantOpenDatabase = 3049,// Can't open database
    ErrFileNotFoundDb = 3024,  // Couldn't find file
    ErrNotInCollection = 3265, // Item not found in this collection.
    ErrTableNotFound = 3078,   // The Jet engine can't find the input table or query
    ErrUnrecognizedFormat = 3343, // Unrecognized database format
};

// The legacy description of a known error number ("Overflow", ...), or a generic text.
QString ErrorDescription(int number);

class SxError : public std::exception {
public:
    SxError(int number, QString description);
    explicit SxError(int number); // description from ErrorDescription
    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int number_;
    QString description_;
    std::string what_;
};

} // namespace sx
