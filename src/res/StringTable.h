#pragma once
// The program's texts by their resource numbers, in the language the user reads.

#include <QString>
#include <QStringList>

// Every string of the table by its number. Code names a string only through these.
enum class Ids : int {
    // The names of the shooting fields, as the preferences list them.
    kFieldMake = 1,
    kFieldModel = 2,
    kFieldLensMake = 3,
    kFieldLensModel = 4,
    kFieldFocalLength = 5,
    kFieldFocalLength35 = 6,
    kFieldFNumber = 7,
    kFieldExposureTime = 8,
    kFieldIso = 9,
    kFieldBiasValue = 10,
    kFieldExposureMode = 11,
    kFieldExposureProgram = 12,
    kFieldMeteringMode = 13,
    kFieldWhiteBalance = 14,
    kFieldDateTime = 15,
    kFieldFileName = 16,
    // The preferences dialog.
    kPreferenceFont = 17,
    kPreferenceStyle = 19,
    kPreferenceFields = 20,
    kPreferenceOk = 21,
    kPreferenceCancel = 22,
    kStyleRegular = 23,
    kStyleItalic = 24,
    kStyleBold = 25,
    kStyleBoldItalic = 26,
    kPreferenceUnit = 27,
    kPreferenceCaption = 28,
    // The menu: popups and items.
    kMenuFile = 201,
    kMenuOpen = 202,
    kMenuPrint = 203,
    kMenuExit = 204,
    kMenuEdit = 205,
    kMenuUndo = 206,
    kMenuRedo = 207,
    kMenuCut = 208,
    kMenuCopy = 209,
    kMenuPaste = 210,
    kMenuClear = 211,
    kMenuDeleteLensName = 212,
    kMenuSelectAll = 213,
    kMenuView = 214,
    kMenuZoomIn = 215,
    kMenuZoomOut = 216,
    kMenuSettings = 217,
    kMenuPreferences = 218,
    kMenuHelp = 219,
    kMenuHelpTopics = 220,
    kMenuAbout = 221,
    kMenuSeries = 222,
    // The form's captions and its print button.
    kFormShootingInfo = 301,
    kFormLens = 302,
    kFormPhotographer = 303,
    kFormTitle = 304,
    kFormPrint = 305,
    // Texts of the label, and messages of the form.
    kPhotographerDefault = 306,
    kPrinterNotice = 307,
    kDeleteLensQuestion = 308,
    kTooManyLenses = 309,
    kUnusableFile = 310,
    kCaptionTitle = 311,
    kCaptionAuthor = 312,
    // What a screen reader calls the label's preview.
    kPreviewName = 313,
    // The names of enumerated Exif values.
    kProgramUndefined = 401,
    kProgramManual = 402,
    kProgramNormal = 403,
    kProgramAperturePriority = 404,
    kProgramShutterPriority = 405,
    kProgramCreative = 406,
    kProgramAction = 407,
    kProgramPortrait = 408,
    kProgramLandscape = 409,
    kExposureAutoBracket = 412,
    kMeteringUnknown = 413,
    kMeteringAverage = 414,
    kMeteringCenterWeighted = 415,
    kMeteringSpot = 416,
    kMeteringMultiSpot = 417,
    kMeteringPattern = 418,
    kMeteringPartial = 419,
    kMeteringOther = 420,
    kWhiteBalanceAuto = 421,
    kWhiteBalanceManual = 422,
    // The open dialog's filter; messages of a load.
    kOpenFilter = 500,
    kOutOfMemory = 501,
    kPhotoTooWide = 502,
    kLabelTooLong = 503, // a label that its texts make longer than 1 m
    kCannotOpenFile = 520,
    kProfileNotSaved = 521, // the profile's path, then the reason
    // No browser could show the help page; the help page is not installed.
    kHelpCannotOpen = 522,
    kHelpMissing = 523,
    // The title of the help window.
    kHelpWindowTitle = 524,
    // The series: its window's title and summary, the one message that lists what was left
    // out (photos, then rows of the table), a table that cannot be read, the open dialog's
    // filter for tables, and one text per kind of bad row.
    kSeriesTitle = 530,
    kSeriesSummary = 531,
    kSeriesPhotosLeftOut = 532,
    kSeriesRowsLeftOut = 533,
    kSeriesTableUnreadable = 534,
    kSeriesTableFilter = 535,
    kSeriesUnknownColumn = 540,
    kSeriesRepeatedColumn = 541,
    kSeriesNoPhotoColumn = 542,
    kSeriesTooManyFields = 543,
    kSeriesNoPhoto = 544,
    kSeriesUnclosedQuote = 545,
    kSeriesTextAfterQuote = 546,
    kSeriesNotUtf8 = 547,
    kSeriesNulCharacter = 548,
    // Before printing: the printer cuts the label's edges; the printer is not a tape printer,
    // and the tape printers there are; the question that follows either; printing failed.
    kPrintableBandWarning = 601,
    kNotTapeWarning = 602,
    kTapeQueueList = 603,
    kPrintAnyway = 604,
    kPrintFailed = 605,
    // The print scheduler takes no question.
    kSchedulerSilent = 606,
    // A print not taken: the scheduler has stopped; the queue has been deleted.
    kSchedulerGone = 607,
    kQueueGone = 608,
    // The print dialog's page range holds none of the labels.
    kNoLabelInPages = 615,
    // The offer to print the label scaled to the tape: on tape too narrow for it, on wider tape.
    kFitTapeNarrowQuestion = 616,
    kFitTapeWideQuestion = 617,
    // Why a file could not be written: the step that failed and the system's error, in one
    // text.
    kWriteFailureReason = 620,
    kWriteStepReach = 621,
    kWriteStepLinkChain = 622,
    kWriteStepFolder = 623,
    kWriteStepNotRegular = 624,
    kWriteStepReadOnly = 625,
    kWriteStepForeignLink = 626,
    kWriteStepMakeFolder = 627,
    kWriteStepMakeTemporary = 628,
    kWriteStepOwner = 629,
    kWriteStepPermissions = 630,
    kWriteStepWrite = 631,
    kWriteStepPutInPlace = 632,

    // The parts of the label a narrow printer cuts off, as the warning names them.
    kCutPhoto = 661,
    kCutTitle = 662,
    kCutAuthor = 663,
    kCutInfoLine = 664,
    kCutCaption = 665,
    kCutListSeparator = 666,
    // The About box: its caption, the version line and its button.
    kAboutCaption = 701,
    kAboutVersion = 702,
    kAboutOk = 703,
    // The command line: a wrong invocation, the usage and the help.
    kCliUnknownOption = 800,
    kCliNeedsValue = 801,
    kCliWrongArgumentCount = 802,
    kCliUnknownMode = 803,
    kCliUsage = 804,
    kCliHelpLead = 805, // the program's name and version
    kCliHelp = 806,
    kCliNoDisplay = 807,
    // The command line: what it says about its files, labels and printers.
    kCliSettingsUnreadable = 810, // the profile's path, then the reason
    kCliPhotoTooLarge = 811,
    kCliCannotWrite = 812,    // the file, then the reason
    kCliOutputKind = 813,
    kCliSeveralLabels = 814,
    kCliNoTemporaryFolder = 815,
    kCliLabelNotDrawn = 816,
    kCliDocumentNotWhole = 817,
    kCliCannotMakeFolder = 818, // the folder, then the reason
    kCliNoParentFolder = 819,
    kCliImageNotEncoded = 820,
    kCliCopiesRange = 821,
    kCliNoDefaultPrinter = 822,
    kCliNoSuchPrinter = 823,
    kCliPrintingFailed = 824, // the printer, then the reason
    kCliPhotosOrSeries = 825,
    kCliZoomValues = 826,
    kCliSettingsNotSaved = 827, // the profile's path, then the reason
    kCliTextTooLong = 828,      // the option, then the limit
    kCliPageNotWritten = 829,
    kCliNoPrinter = 830,
    kCliNeedsGui = 831,
    kCliNoSpoolFile = 832,
    kCliSchedulerSilent = 833,
    kCliTableEmpty = 834,
    kCliSchedulerGone = 835,
    kCliQueueGone = 836,        // the queue
    kCliNoProgramFile = 837,
    kCliModuleNotLoaded = 838,  // the module's path, then the loader's reason
    kCliModuleNoEntry = 839,    // the module's path, then the entry's name
    // Why a file cannot be used, read or written, for a person: one text per system error.
    kFileNoSuchFile = 850,
    kFilePermissionDenied = 851,
    kFileIsFolder = 852,
    kFileNotRegular = 853,
    kFileTooManyLinks = 854,
    kFileNameTooLong = 855,
    kFileOtherError = 856, // the error's number, then its name
    kFileNotFolder = 857,
    kFileNoSpace = 858,
    kFileQuota = 859,
    kFileReadOnlyDisk = 860,
    kFileIo = 861,
    kFileTooLarge = 862,
    // Why a print did not go out, after "printing on Q failed: " and in the window's message:
    // the spool folder's disk full (the folder), the queue not taking jobs (the queue), the
    // user not allowed to print there (the queue), the scheduler too busy, the job too large
    // for it, the queue unable to print such a file (the queue), the scheduler's refusal in
    // its own words (them), and the spool file that could not be read back.
    kPrintSpoolDiskFull = 870,
    kPrintQueueNotAccepting = 871,
    kPrintNotAllowed = 872,
    kPrintSchedulerBusy = 873,
    kPrintJobTooLarge = 874,
    kPrintFormatRefused = 875,
    kPrintSchedulerRefused = 876,
    kPrintSpoolUnreadable = 877,
    // The program's title.
    kAppTitle = 57344,
};

// The languages the program speaks. Every string of the table has a text in each.
enum class Language { kJapanese, kEnglish };

// The language for the user's languages in their order of preference, as the locale gives
// them (QLocale::uiLanguages()): the first of them that is Japanese or English decides,
// and English stands for every other.
Language LanguageForLocales(const QStringList& uiLanguages);

// The language a saved choice names ("ja", "en"), or, for any other text (none saved), the
// language of the locale.
Language LanguageForChoice(const QString& choice);

// The language the texts are given in; until it is set, the locale's.
Language CurrentLanguage();
void SetLanguage(Language language);

// The code of a language as a choice names it and the toolkit's translations are named:
// "ja" or "en".
QString LanguageCode(Language language);

// The text of string `id` in the current language, or in `language`; the empty text for
// a number the table does not hold.
QString LoadResString(Ids id);
QString LoadResString(Ids id, Language language);

// The program's version number as the About box shows it after "Version ".
QString ProgramVersion();
