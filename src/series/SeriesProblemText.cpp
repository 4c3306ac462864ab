/*
 * Turns a table problem into a sentence for the user: the fault picks a string resource, whose
 * markers then take the line number and the detail.
 */
#include "series/SeriesProblemText.h"

#include "res/StringTable.h"

namespace {

Ids FaultString(SeriesCsvFault fault)
{
    switch (fault) {
    case SeriesCsvFault::UnknownColumn: return Ids::kSeriesUnknownColumn;
    case SeriesCsvFault::RepeatedColumn: return Ids::kSeriesRepeatedColumn;
    case SeriesCsvFault::NoPhotoColumn: return Ids::kSeriesNoPhotoColumn;
    case SeriesCsvFault::TooManyFields: return Ids::kSeriesTooManyFields;
    case SeriesCsvFault::NoPhoto: return Ids::kSeriesNoPhoto;
    case SeriesCsvFault::UnclosedQuote: return Ids::kSeriesUnclosedQuote;
    case SeriesCsvFault::TextAfterQuote: return Ids::kSeriesTextAfterQuote;
    case SeriesCsvFault::NotUtf8: return Ids::kSeriesNotUtf8;
    case SeriesCsvFault::NulCharacter: return Ids::kSeriesNulCharacter;
    }
    // A fault added without its own case above would end here and be reported as NotUtf8.
    return Ids::kSeriesNotUtf8;
}

} // namespace

QString SeriesProblemText(const SeriesCsvProblem& problem)
{
    // The detail goes in last because it can be a column name from the table: a "%1" inside it
    // stays plain text instead of taking the line number.
    return LoadResString(FaultString(problem.fault)).arg(problem.line).arg(problem.detail);
}
