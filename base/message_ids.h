/*
 * Names the integer keys under which the language files store the program's texts. MessageText
 * hands a number to the active catalogue, which writes it in decimal digits and looks for that key
 * in the section [Messages]. The number is therefore the one link between code and translations:
 * renaming a constant changes nothing, while renumbering one needs the same change in native.lng
 * and in each translation. The compiler does not notice two names with one number; both would show
 * the same text.
 */
#pragma once

// The idents of the numbered messages, by the subsystem that shows them. Texts live in the
// language files (resources/native.lng and the translations); `MessageText(msg::X)` reads one.
namespace msg {
// Shell: help, exit, the shell-open helper.
inline constexpr int NothingToOpen = 188;
// Numbers are not handed out by group: this group alone has 188, 198, 243, 970 and 1150. Look
// through the whole namespace before taking a new one.
inline constexpr int DesktopCannotOpen = 1150;
inline constexpr int DesktopCannotOpenFolder = 1151;
// 242 before it belongs to the task list and 244 after it to the task log, so this ident has no
// free neighbour.
inline constexpr int ConfirmExit = 243;
inline constexpr int HelpFileMissing = 970;
inline constexpr int ToolbarNotSetUp = 198;
// The buttons of the message boxes, in the language of the program.
inline constexpr int YesButton = 1833;
// The run 1833 to 1837 follows straight on 1830 to 1832 of the dataset group; in this header it
// can grow upwards only, from 1838.
inline constexpr int NoButton = 1834;
inline constexpr int CancelButton = 1835;
inline constexpr int OkButton = 1836;
inline constexpr int MoreCommands = 1837;

// Datasets and data files.
inline constexpr int InUse = 190;
// 190 to 193 are shut in between 189 and 194 of the task list, so a further text of this kind
// needs a number from elsewhere.
inline constexpr int InUseOtherProgram = 191;
inline constexpr int InUseElsewhere = 192;
inline constexpr int InUseChooseAnother = 193;
// 203 to 209 are taken without a gap; 210 to 218 have no name in this header.
inline constexpr int OldTaskLog = 203;
inline constexpr int OldTaskLogConverting = 204;
inline constexpr int TaskLogNotConverted = 205;
inline constexpr int OldTasksFile = 206;
inline constexpr int OldTasksConverting = 207;
inline constexpr int TasksNotConverted = 208;
inline constexpr int TaskNotConverted = 209;
inline constexpr int DefaultDatasetName = 821;
inline constexpr int OpenDatasetNotRemovable = 822;
inline constexpr int OpenAnotherFirst = 823;
inline constexpr int ConfirmRemoveDataset = 824;
inline constexpr int RemoveYes = 825;
// A key of its own beside NoButton: a new wording under 1834 does not reach 826, and a translation
// has to supply both.
inline constexpr int RemoveNo = 826;
inline constexpr int RemoveCancel = 827;
inline constexpr int FileNotDeleted = 828;
inline constexpr int DeleteError = 829;
inline constexpr int AskAtEveryStart = 830;
inline constexpr int DatasetUsedLast = 1830;
inline constexpr int FolderNotCreated = 1831;
inline constexpr int FolderIsAFile = 1832;
// 831 to 837 have no name here, but a language file may still carry them, since Parse keeps
// whatever keys it finds. Check the files too before giving out such a number, or an old text
// could appear under the new name.
inline constexpr int DatasetNameTaken = 838;
inline constexpr int MoveError = 839;
inline constexpr int OpenFolderUnchanged = 840;
inline constexpr int FolderNotAbsolute = 1101;
inline constexpr int NothingDeletedRelativeFolder = 1102;
// Continues 838 to 840 although two idents from 1101 on stand between them; the order of the lines
// is not the order of the numbers.
inline constexpr int FolderTaken = 841;
// 900 to 909 are taken without a gap.
inline constexpr int TasksNotSaved = 900;
inline constexpr int DataNotSavedAtExit = 901;
inline constexpr int ExitWithoutSaving = 902;
inline constexpr int RetryButton = 903;
inline constexpr int KeepRunning = 904;
inline constexpr int FolderMissing = 905;
inline constexpr int FileUnreadable = 906;
inline constexpr int FileKeptUnreadable = 907;
inline constexpr int DatasetListNotSaved = 908;
inline constexpr int NotOpenForWriting = 909;
inline constexpr int TasksChangedElsewhere = 1500;
inline constexpr int ReloadOrOverwrite = 1501;
// 1201 between this ident and the next has no name here.
inline constexpr int TasksFileUnknown = 1200;
inline constexpr int OriginalNotKept = 1202;

// The task list: filters, status texts, sorting.
inline constexpr int ShowCompletedToolbar = 189;
// Hint and caption are separate entries in the language file. One that a translation lacks comes
// from native.lng on its own, so a half-translated set shows two languages side by side.
inline constexpr int HideCompletedHint = 194;
inline constexpr int HideCompletedCaption = 195;
inline constexpr int ShowCompletedHint = 196;
inline constexpr int ShowCompletedCaption = 197;
inline constexpr int ProjectsAll = 199;
inline constexpr int AssigneeAll = 200;
inline constexpr int ProjectsCustom = 201;
inline constexpr int AssigneeCustom = 202;
// 224 to 226 form one set of toolbar, hint and caption, although this name has no suffix and the
// other two end in 2. Go by the numbers when matching a set: 229 to 231 and 232 to 234 are the
// next ones.
inline constexpr int HideCompletedToolbar = 224;
inline constexpr int HideCompletedHint2 = 225;
inline constexpr int HideCompletedCaption2 = 226;
// Separate from ProjectsAll (199) and ProjectsAll3 (265): the same wording has to be entered under
// each of the three numbers.
inline constexpr int ProjectsAll2 = 227;
inline constexpr int AssigneeAll2 = 228;
inline constexpr int HideCompletedToolbar3 = 229;
inline constexpr int HideCompletedHint3 = 230;
inline constexpr int HideCompletedCaption3 = 231;
inline constexpr int ShowCompletedToolbar2 = 232;
inline constexpr int ShowCompletedHint2 = 233;
inline constexpr int ShowCompletedCaption2 = 234;
// The assignee counterpart is 247, not 243, which is ConfirmExit. Do not reckon one ident from the
// other.
inline constexpr int ProjectsNone = 242;
inline constexpr int AssigneeNone = 247;
inline constexpr int AssigneeAll3 = 248;
inline constexpr int ProjectsAll3 = 265;
inline constexpr int NoPrimaryKey = 266;
inline constexpr int ChoosePrimaryKey = 267;
inline constexpr int SameSortKeyTwice = 715;
// 810 and 811 right after it belong to the find texts.
inline constexpr int TaskCount = 809;

// Task editing.
inline constexpr int AttachedFileHint = 222;
inline constexpr int AttachedFileHintSelected = 223;
inline constexpr int ConfirmDeleteTask = 235;
inline constexpr int DeletedTaskGone = 236;
inline constexpr int NotRecurring = 268;
// 1733 to 1736 run on from the settings texts 1730 to 1732, so neither run can grow into the
// other.
inline constexpr int RollNoDueDate = 1733;
inline constexpr int RollDueUnreadable = 1734;
inline constexpr int RollUnknownRecurrence = 1735;
inline constexpr int RollPastLastDay = 1736;
// From here the numbers are taken without a gap up to 393: as far as 389 in this group, 390 to 393
// by the options.
inline constexpr int ConfirmDeleteName = 376;
inline constexpr int TasksOfName = 377;
inline constexpr int DeletedAsWell = 378;
inline constexpr int NothingToDelete = 379;
inline constexpr int ChooseTheKind = 380;
inline constexpr int YouWantToDelete = 381;
inline constexpr int RenameCaption = 382;
inline constexpr int AlreadyInList = 383;
inline constexpr int ChooseAnotherName = 384;
inline constexpr int NothingToRename = 385;
inline constexpr int ChooseEntryFrom = 386;
inline constexpr int ListFirst = 387;
inline constexpr int NewCaption = 388;
inline constexpr int AlreadyInList2 = 389;
inline constexpr int TaskNameMissing = 437;
inline constexpr int NotAWeekDay = 438;
inline constexpr int NotAWeekEndDay = 439;
// 1101 and 1102 after it are dataset texts, not further due date texts.
inline constexpr int DueDateOutOfRange = 1100;
inline constexpr int NameMissing = 446;
// DateIsWeekdayText puts this text between date and weekday without adding blanks, so the entry
// must bring its own: "950= is " gives "10/21/1999 is Thursday". Parse keeps the blanks after the
// "=" and at the end of the line; an editor that strips trailing blanks would join the words.
inline constexpr int Is = 950;
inline constexpr int ProjectWord = 951;
inline constexpr int ProjectWordLower = 952;
inline constexpr int AssigneeWord = 953;
inline constexpr int AssigneeWordLower = 954;
// 950 to 967 are taken without a gap, 968 and 969 have no name here, and 970 is HelpFileMissing.
inline constexpr int Cut = 955;
inline constexpr int Copy = 956;
inline constexpr int Paste = 957;
inline constexpr int SelectAll = 958;
inline constexpr int AddCurrentDate = 959;
inline constexpr int AddCurrentTime = 960;
inline constexpr int AddCurrentDateTime = 961;
inline constexpr int OpenDefaultAction = 962;
inline constexpr int FileActions = 963;
inline constexpr int OpenContainingFolder = 964;
inline constexpr int CopyPath = 965;
inline constexpr int OpenWith = 966;
inline constexpr int NameListsNotSaved = 967;

// Alarms.
inline constexpr int NoSnoozeUnit = 745;
inline constexpr int DueAtWord = 1250;
inline constexpr int ShowAlarm = 1251;
inline constexpr int SnoozeNotSaved = 1700;

// Calendar, special days.
inline constexpr int BackToToday = 219;
// 219 to 221 are followed at once by 222 and 223 of the task editing group.
inline constexpr int SpecialDayTomorrow = 220;
inline constexpr int SetUpSpecialDays = 221;
inline constexpr int HidePanel = 245;
inline constexpr int ShowPanel = 246;
// 493 to 503 are taken without a gap.
inline constexpr int DescriptionInList = 493;
inline constexpr int ConfirmChangeSpecial = 494;
inline constexpr int SpecialNotChanged = 495;
inline constexpr int SelectSpecialToChange = 496;
inline constexpr int ConfirmDeleteSpecial = 497;
inline constexpr int CannotBeUndone = 498;
inline constexpr int SpecialNotDeleted = 499;
inline constexpr int NoSpecialSelected = 500;
inline constexpr int SelectSpecialToDelete = 501;
inline constexpr int SpecialEditsNotStored = 502;
inline constexpr int CloseEditorAnyway = 503;
inline constexpr int TasksToDo = 1300;
inline constexpr int DayNumberLabel = 1301;
inline constexpr int WeekNumberLabel = 1302;
inline constexpr int SpecialDescriptionMissing = 1303;

// Task log, purge, backup and restore.
inline constexpr int MovedToLog = 244;
// 251 to 255 and 258 to 264 belong to this group, 256 and 257 have no name here, and 265 starts
// the next task list idents.
inline constexpr int BackupExists = 251;
inline constexpr int ReplaceBackup = 252;
inline constexpr int BackupFinished = 253;
inline constexpr int BackupError = 254;
inline constexpr int MergeFieldError = 255;
inline constexpr int ConfirmReplaceData = 258;
inline constexpr int ReplaceOrMerge = 259;
inline constexpr int NothingRestored = 260;
inline constexpr int NoBackupFiles = 261;
inline constexpr int ChooseBackupFolder = 262;
inline constexpr int RestoreFinished = 263;
inline constexpr int RestoreError = 264;
inline constexpr int ConfirmPurge = 513;
inline constexpr int PurgeRemoves = 514;
// These are keys apart from the list's column captions, and no fixed offset joins the two runs:
// 526 to 529 pair with 2001 to 2004, but LogAssignee, 531, pairs with ColumnAssign, 2005.
inline constexpr int LogTaskName = 526;
inline constexpr int LogDueDate = 527;
inline constexpr int LogProject = 528;
inline constexpr int LogPriority = 529;
inline constexpr int LogDate = 530;
inline constexpr int LogAssignee = 531;
inline constexpr int ConfirmDeleteLogRow = 532;
inline constexpr int LogRowGone = 533;
inline constexpr int ConfirmClearLog = 534;
inline constexpr int LogClearedForGood = 535;
inline constexpr int TaskLogNotSaved = 536;
inline constexpr int LogAttachmentNotOpened = 537;
inline constexpr int LogNotSavedNothingMoved = 1350;

// Find.
inline constexpr int NothingToFind = 565;
// 565 to 574 are taken without a gap; the remaining two of this group had to go to 810 and 811.
inline constexpr int TypeTextToFind = 566;
inline constexpr int EndBeforeStart = 567;
inline constexpr int NoMatches = 568;
inline constexpr int FoundTaskOrDate = 569;
inline constexpr int MatchesFound = 570;
inline constexpr int MatchesFoundEnd = 571;
inline constexpr int DiaryNotShown = 572;
inline constexpr int LogEntryNotShown = 573;
inline constexpr int TaskNotSelected = 574;
inline constexpr int FoundIn = 810;
inline constexpr int FoundNotes = 811;

// Export and import.
inline constexpr int NoExportColumn = 463;
inline constexpr int ExportFinished = 464;
inline constexpr int ChooseImportFile = 870;
inline constexpr int FinishButton = 871;
// 1400 to 1412 mix export and import, so the number does not tell which of the two a text serves.
inline constexpr int ExportDialogTitle = 1400;
inline constexpr int TabFilesType = 1401;
inline constexpr int CsvFilesType = 1402;
inline constexpr int AllFilesType = 1403;
inline constexpr int CalendarFilesType = 1404;
inline constexpr int ExportNotWritten = 1405;
inline constexpr int ImportFileNotRead = 1406;
inline constexpr int NoCalendarInFile = 1407;
inline constexpr int ImportDialogTitle = 1408;
inline constexpr int ImportFilesType = 1409;
inline constexpr int TasksImported = 1410;
inline constexpr int RulesNotKept = 1411;
inline constexpr int AlarmsNotKept = 1412;
// The group goes on at 1650 and again at 1680, because 1450 and 1500, the next round numbers after
// 1400, are in use by printing and datasets.
inline constexpr int TasksAdded = 1650;
inline constexpr int TasksUpdated = 1651;
inline constexpr int ValuesNotKept = 1652;
inline constexpr int EntriesNotKept = 1653;
inline constexpr int LocationInNotes = 1654;
inline constexpr int CalendarNestedTooDeeply = 1655;
inline constexpr int ImportOutOfMemory = 1680;
inline constexpr int ImportLineTooLong = 1681;

// Printing.
inline constexpr int GroupProject = 655;
// 655 to 666 go in pairs: the ident for a named project or assignee, then, one higher, the one for
// none. An insertion in the middle would break that pairing.
inline constexpr int GroupNoProject = 656;
inline constexpr int GroupAssignee = 657;
inline constexpr int GroupNoAssignee = 658;
inline constexpr int GroupProject2 = 659;
inline constexpr int GroupNoProject2 = 660;
inline constexpr int GroupAssignee2 = 661;
inline constexpr int GroupNoAssignee2 = 662;
inline constexpr int GroupTasksOfProject = 663;
inline constexpr int GroupTasksNoProject = 664;
inline constexpr int GroupTasksAssignedTo = 665;
inline constexpr int GroupTasksNoAssignee = 666;
inline constexpr int ScheduleDay = 668;
inline constexpr int ScheduleWeek = 669;
inline constexpr int ScheduleDiary = 670;
inline constexpr int ScheduleSpecialDays = 671;
inline constexpr int ScheduleTasksDue = 672;
// Not shared with FontPoints, FontBold and FontItalic (391 to 393): a changed wording has to be
// entered in both places.
inline constexpr int PrintFontPoints = 673;
inline constexpr int PrintFontBold = 674;
inline constexpr int PrintFontItalic = 675;
inline constexpr int PrintCancelled = 676;
inline constexpr int ReportEmpty = 677;
// The page words exist in several sets: 692 and 693 here, 694 and 695, 698 and 699 for the
// preview, besides ProgressPage and HeaderPage. A translator has to fill them all, and changing
// one set leaves the others alone.
inline constexpr int PageWord = 692;
inline constexpr int PageOf = 693;
inline constexpr int PreviewPageWord = 694;
inline constexpr int PreviewPageOf = 695;
inline constexpr int PreviewPrintCancelled = 696;
inline constexpr int PreviewReportEmpty = 697;
inline constexpr int PreviewPageWord2 = 698;
inline constexpr int PreviewPageOf2 = 699;
inline constexpr int PreviewCaption = 700;
inline constexpr int ReportNotPrinted = 1450;
inline constexpr int ProgressCaption = 1451;
inline constexpr int ProgressSending = 1452;
inline constexpr int ProgressPage = 1453;
inline constexpr int ProgressOf = 1454;
inline constexpr int ProgressTimes = 1455;
inline constexpr int ProgressCopies = 1456;
inline constexpr int HeaderPage = 1457;
// The first of a row that has no names for the rest: counted from 0, report 3 has 1463 and the
// last, report 6, has 1466. An eighth name would land on 1467, which is UnknownReport, so a longer
// gallery needs a new row. Reordering the gallery means reordering these texts in each language
// file.
inline constexpr int ReportNames = 1460;  // the seven report names, in the gallery's order
inline constexpr int UnknownReport = 1467;
// 1880 to 1890 are taken without a gap.
inline constexpr int RoomTooNarrow = 1880;
inline constexpr int RoomWidthNeeded = 1881;
inline constexpr int RoomWidthLeft = 1882;
inline constexpr int RoomTooLow = 1883;
inline constexpr int RoomHeightNeeded = 1884;
inline constexpr int RoomHeightLeft = 1885;
inline constexpr int RoomNoHeader = 1886;
inline constexpr int RoomNoFooter = 1887;
inline constexpr int RoomInches = 1888;
inline constexpr int RoomMillimeters = 1889;
inline constexpr int PaperNotKept = 1890;

// Settings given on the command line that do not fit their type.
inline constexpr int SettingNotBoolean = 1730;
// 1733 right after this run starts the roll-over texts.
inline constexpr int SettingNotInteger = 1731;
inline constexpr int SettingNotColor = 1732;

// Options and password.
inline constexpr int ConfirmDefaults = 390;
inline constexpr int FontPoints = 391;
inline constexpr int FontBold = 392;
inline constexpr int FontItalic = 393;
// 783 to 785 and 792 belong here; 786 to 791 have no name in this header.
inline constexpr int OldPasswordWrong = 783;
inline constexpr int PasswordTooShort = 784;
inline constexpr int PasswordsDiffer = 785;
inline constexpr int WrongPassword = 792;
inline constexpr int ChooseAlarmSound = 1550;
inline constexpr int WaveFiles = 1551;
inline constexpr int AllSoundFiles = 1552;
inline constexpr int StoredPasswordDamaged = 1750;
inline constexpr int StoredPasswordDamagedInSetup = 1751;

// Synchronization with a CalDAV server.
inline constexpr int SyncUnreachable = 1900;
// The sync idents are in two places: 1900 to 1924 here, 1925 to 1948 at the end of the namespace.
// Look there before adding one; the next number without a name is 1949.
inline constexpr int SyncNoAnswer = 1901;
inline constexpr int SyncAuthRefused = 1902;
inline constexpr int SyncAuthMissing = 1903;
inline constexpr int SyncCertificate = 1904;
inline constexpr int SyncHttpError = 1905;
inline constexpr int SyncBadAnswer = 1906;
inline constexpr int SyncAnswerTooLarge = 1907;
inline constexpr int SyncRedirectRefused = 1908;
inline constexpr int SyncTooManyRedirects = 1909;
inline constexpr int SyncNotHttp = 1910;
inline constexpr int SyncNoHome = 1911;
inline constexpr int SyncNoTodoCalendar = 1912;
inline constexpr int SyncSeveralCalendars = 1913;
inline constexpr int SyncCalendarWithoutTodos = 1914;
inline constexpr int SyncCollectionOtherName = 1915;
inline constexpr int SyncPasswordCommandFailed = 1916;
inline constexpr int SyncPasswordCommandEmpty = 1917;
inline constexpr int SyncPasswordCommandTimeout = 1918;
inline constexpr int SyncNoSecretStore = 1919;
inline constexpr int SyncSecretStoreRead = 1920;
inline constexpr int SyncStateDamaged = 1921;
inline constexpr int SyncNotSetUp = 1922;
inline constexpr int SyncPasswordNotStored = 1923;
inline constexpr int SyncStateNotWritten = 1924;

// Files the user names, backups and restores, changes of several data files.
inline constexpr int LinkOfAnotherUser = 1600;
// NotARegularFileRead, 1990, is a different entry; changing the text of one does not touch the
// other.
inline constexpr int NotARegularFile = 1601;
inline constexpr int BackupIntoDataset = 1602;
inline constexpr int BackupFileDamaged = 1603;
inline constexpr int TaskLogFileUnknown = 1604;
inline constexpr int ChangeFinishedAtNextOpen = 1605;

// Files of a dataset in the place of another or where they do not belong.
inline constexpr int NotARegularFileRead = 1990;
inline constexpr int DatasetFileNotReplaced = 1991;
// What a screen reader is told of a task row and of a day of the month grid.
inline constexpr int AccessCompleted = 1800;
// The number stands in front of this text, so a translation can phrase what follows it but cannot
// move the number behind it.
inline constexpr int AccessPercentCompleted = 1801;  // after "40%"
inline constexpr int AccessNotCompleted = 1802;
inline constexpr int AccessHighPriority = 1803;
inline constexpr int AccessMediumPriority = 1804;
inline constexpr int AccessLowPriority = 1805;
inline constexpr int AccessOverdue = 1806;
inline constexpr int AccessHasNotes = 1807;
inline constexpr int AccessHasAttachment = 1808;
// 1809 has no name here; the idents for a task row end at 1808, and those for a day of the month
// grid start with this one.
inline constexpr int AccessTasksDue = 1810;    // before the task names
inline constexpr int AccessSpecialDay = 1811;  // before the descriptions
inline constexpr int AccessDiaryEntry = 1812;
inline constexpr int AccessToday = 1813;

// The captions of the list's column kinds, in the kinds' order.
inline constexpr int ColumnCompleted = 2000;
// As the captions follow the order of the kinds, kind k, counted from 0, has 2000 + k: kind 4
// gives 2004, ColumnPriority. A kind put in the middle would shift the captions after it, in this
// header and in each language file.
inline constexpr int ColumnTaskName = 2001;
inline constexpr int ColumnDueDate = 2002;
inline constexpr int ColumnProject = 2003;
inline constexpr int ColumnPriority = 2004;
inline constexpr int ColumnAssign = 2005;
// The last caption. 2007 is already taken, so an eighth kind cannot simply continue the row.
inline constexpr int ColumnTime = 2006;
// The alarm dialog's picture button that opens the attached file, as a screen reader names it.
inline constexpr int AlarmOpenAttachment = 2007;
// Edit › Undo and Redo: the items' texts, without and with the step's name.
inline constexpr int UndoCaption = 2010;
// 2008 and 2009 before this run have no name here.
inline constexpr int RedoCaption = 2011;
// Used in place of UndoCaption when a step name goes with it; the names come from 2014 to 2027.
inline constexpr int UndoStepCaption = 2012;
inline constexpr int RedoStepCaption = 2013;
// The names of the steps that can be undone.
inline constexpr int UndoAdd = 2014;
// The step names are ordinary messages too: one that is in no language file shows as "undefined
// language string".
inline constexpr int UndoEdit = 2015;
inline constexpr int UndoDelete = 2016;
inline constexpr int UndoCheck = 2017;
inline constexpr int UndoRollOver = 2018;
inline constexpr int UndoNotes = 2019;
inline constexpr int UndoAlarm = 2020;
inline constexpr int UndoPurge = 2021;
inline constexpr int UndoImport = 2022;
inline constexpr int UndoRestore = 2023;
inline constexpr int UndoMoveBack = 2024;
inline constexpr int UndoDeleteLogEntry = 2025;
inline constexpr int UndoClearLog = 2026;
inline constexpr int UndoOptions = 2027;
// From here on no step names but messages again; a new step name cannot continue at 2028.
inline constexpr int LogNotSavedNothingMovedBack = 2028;
// 2029 is the highest number in this header, so the numbers above it are unused here.
inline constexpr int StepNotSavedNotApplied = 2029;
// Continues the synchronization group, which stops at 1924 further up.
inline constexpr int SyncConflictNote = 1925;
inline constexpr int SyncFromServer = 1926;
inline constexpr int SyncFromHere = 1927;
// 1928 to 1937 give each field an entry of its own, apart from the column captions: renaming a
// column under 2002 leaves SyncFieldDue as it is.
inline constexpr int SyncFieldCompletion = 1928;
inline constexpr int SyncFieldTaskName = 1929;
inline constexpr int SyncFieldDue = 1930;
inline constexpr int SyncFieldProject = 1931;
inline constexpr int SyncFieldPriority = 1932;
inline constexpr int SyncFieldNotes = 1933;
inline constexpr int SyncFieldAttachment = 1934;
inline constexpr int SyncFieldAssignee = 1935;
inline constexpr int SyncFieldAlarm = 1936;
inline constexpr int SyncFieldRecurrence = 1937;
inline constexpr int SyncNoDueDate = 1938;
inline constexpr int SyncNoAlarm = 1939;
// Minutes, hours, days and weeks have separate entries, 1940 to 1943, in rising order of the unit.
inline constexpr int SyncAlarmMinutes = 1940;
inline constexpr int SyncAlarmHours = 1941;
inline constexpr int SyncAlarmDays = 1942;
inline constexpr int SyncAlarmWeeks = 1943;
inline constexpr int SyncEmptyValue = 1944;
inline constexpr int SyncSummary = 1945;
inline constexpr int SyncTodoRefused = 1946;
inline constexpr int SyncKeptChanging = 1947;
// 1925 to 1948 are taken without a gap.
inline constexpr int SyncStoppedPartWay = 1948;
}  // namespace msg
