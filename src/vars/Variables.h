#pragma once
// The variable table: the 39 system variables ("0000" ANSWER to "0038" OPTIONTIME) and
// the lesson's own user variables, keyed by ID, with an index from name to ID. Texts
// shown by lesson objects name variables in square brackets ([FIRSTNAME]); expressions
// and conditions name them by ID ([0019], [12]) and lesson objects by negative ID ([-7]).
#include "vars/VarValue.h"

#include <QString>
#include <QVector>
#include <cstdint>

namespace sx {

class VariableClass {
public:
    QString Name;
    QString ID;               // "0000".."0038" for system variables; decimal for user ones
    bool System = false;      // computed variables are produced anew on every read
    bool UserVariable = false;
    QString Description;      // user variables
    int16_t VariableType = 0; // user variables: 0 numeric, 1 text
    VarValue value;           // the stored value
};

// System variable codes.
enum SystemVariable : int {
    VarANSWER = 0, VarCORRECT, VarINCORRECT, VarSELECTEDVALUE, VarSELECTEDNAME, VarATTEMPT,
    VarOPSCORE, VarOPTOTAL, VarSCORE, VarTOTAL, VarPERCENTSCORE, VarCORRECTANSWER,
    VarQUESTIONANSWER, VarRESPONSETIME, VarDATE, VarDAY, VarMONTH, VarYEAR, VarTIME,
    VarFIRSTNAME, VarLASTNAME, VarFULLNAME, VarUSERID, VarLESSON, VarCOLOURS, VarTIMEOUT,
    VarRESOLUTION, VarTIMER, VarSTARTTIME, VarCHECKBOXES, VarHYPERTEXT, VarLEFTMOUSE,
    VarRIGHTMOUSE, VarELAPSEDTIME, VarRUNTOTAL, VarRUNOPTOTAL, VarRUNPERCENTSCORE,
    VarELEMENTNUMBER, VarOPTIONTIME,
    SystemVariableCount
};

// The name of a system variable ("ANSWER") and its ID text ("0000").
QString SystemVariableName(int code);
QString SystemVariableID(int code);
// The refresh class of a system variable: 'E' new element, 'I' interaction start,
// 'R' judged response.
char SystemVariableClass(int code);

// Building and emptying the table.
void AddSystemVariable(const QString& name, const QString& code);
// The 39 system variables in code order, then STARTTIME (the current "short time"),
// COLOURS (2 to the power of the colour depth) and the learner's default names.
void BuildVariableTable();
void ClearVariableTable();
// Adds a variable to both lists; an ID or name (any case) already in use raises
// SxError(457) and adds nothing.
void AddVariable(const VariableClass& v);
// The variables in insertion order (system variables first).
const QVector<VariableClass>& VariableList();

// Reads and writes. A name or ID that is not in the table raises SxError(5).
VarValue ValueByName(const QString& name);
VarValue ValueByID(const QString& id);
void SetValueByName(const QString& name, const VarValue& v);
void SetValueByID(const QString& id, const VarValue& v);
// The variable itself (nullptr when the ID is not in the table).
const VariableClass* FindVariable(const QString& id);
// Convenience for system variables by code.
VarValue SystemValue(int code);
void SetSystemValue(int code, const VarValue& v);

// True when the variable list holds this ID (system or user variable).
bool IsVariable(const QString& id);

// The value as text of an upper-cased name; "[" + name + "]" when it is not in the table.
QString LookupVariableText(const QString& name);
// The text between the first "[" and the next "]"; "-1" when there is no "[".
// A "[" without a later "]" raises SxError(5).
QString GetTheID(const QString& text);
// The value that a reference [text] in an expression or condition stands for: a
// variable's value by ID, a lesson object's value for a negative number, the text
// itself when it is neither.
QString ValueOfID(const QString& text);
// The most that substituting values may add to a text; beyond it ConvertFromIDs fails
// (ErrOutOfMemory) and SubstituteVariables leaves the remaining references as written.
constexpr qsizetype MaxSubstitutionGrowth = 65536;
// Replaces every [ID] of a text by ValueOfID of the ID; values are wrapped in `wrapper`
// when `wrap` ("*" wraps in "[" and "]"), and their double quotes turned into the
// character 0 when `quoteValues`. A "[" without a later "]" is logged and the text
// comes back unchanged.
QString ConvertFromIDs(const QString& text, bool wrap = false, const QString& wrapper = QString(),
                       bool quoteValues = false);

// CORRECT and CORRECTANSWER for the current element.
bool IsCorrect();
QString GetCorrectAnswer();

// The difference now - start of two "hours:minutes" times, as "h:m" without leading
// zeros, across midnight; empty when start cannot be read.
QString TimeDifference(const QString& start, const QString& now);

// Displayed texts. Every [name] is replaced by the variable's value (names not in the
// table stay as written); with translation present the name is first translated.
// When objectID is given, the object is entered once per refresh class in the refresh
// table of each system variable it names. refersToSystem, when given, says whether a
// system variable was named.
constexpr int32_t NoObjectID = INT32_MIN;
QString SubstituteVariables(const QString& text, int32_t objectID = NoObjectID,
                            bool* refersToSystem = nullptr);

// Refresh tables: 0 at each new element (class E), 1 at each interaction start (I),
// 2 after each judged response (R). They hold object IDs, each once.
const QVector<int32_t>& RefreshTable(int table);
void ClearRefreshTables();

// Exchange with an external program. The exchange name is RunUser (unless "PARSER",
// then the seconds since midnight padded with zeros to 8 characters).
QString ExchangeName();
// The exchange file's path, or empty when the name cannot be a plain file name.
QString ExchangeFilePath(const QString& exchangeName);
void ExportVariables();
void ImportVariables();

} // namespace sx
