#pragma once
// The column dictionary file "VELD_O.dic" beside the program: one
// ColumnAttributeText per line, CP932, CR LF. The readers, the writers and the
// dictionary lines that the column information screen adds.

#include "designers/ColumnAttribute.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace veld
{

struct TableDefinition;
struct ColumnDefinition;

// The entries of a dictionary text in file order: lines without a TAB or with
// fewer than five fields skipped, fields trimmed, fields past the sixth
// ignored, both marks normalised.
std::vector<ColumnAttributes> ParseDictionaryEntries(const QString &text);

// The names of a dictionary text for the duplicate tests: each line's first
// TAB-separated field, trimmed (a line without a TAB is its own name); empty
// names left out.
QStringList DictionaryNames(const QString &text);
// True when `names` holds `name` (trimmed), ignoring case.
bool DictionaryHasName(const QStringList &names, const QString &name);

// The saved file's text: each entry's six fields joined by TAB and followed by
// CR LF, then one more CR LF.
QString DictionaryFileText(const std::vector<ColumnAttributes> &entries);

// Reads the file; a missing file gives no entries and no error. On a read
// error, `error` gets the warning to show ("カラム辞書情報の取得失敗！" ...).
std::vector<ColumnAttributes> LoadDictionary(const QString &path, QString &error);

// Replaces the file with the entries, atomically: a failed save leaves the old
// file whole. Returns the warning to show, "" on success; a folder the program
// may not write in is named as such.
QString SaveDictionary(const QString &path, const std::vector<ColumnAttributes> &entries);

// Appends `lines` (each already ending in CR LF) to the file, creating it when
// missing, starting on a new line when the file does not end in CR LF. Returns
// the error text, "" on success.
QString AppendToDictionary(const QString &path, const QString &lines);

// The dictionary line of one column of a loaded table definition: name, type,
// size (NUMBER precision and scale, the length of the types that have one,
// else "0"), not-null mark, the default as one line, and an empty unique mark.
QString ColumnInfoDictionaryLine(const ColumnDefinition &column);

// The lines (each with CR LF) of the columns not yet named in `names`.
QString ColumnInfoDictionaryText(const TableDefinition &definition, const QStringList &names);

// "カラム内容をカラム辞書へ追加": appends the columns not yet in the file
// (creating it when missing), then one more CR LF. Says "既に登録済みです！"
// when every column is there, "辞書へ登録しました。" on success, and shows a
// write error.
void AddColumnsToDictionary(Prompts &prompts, const QString &dictionaryPath, const TableDefinition &definition);

} // namespace veld
