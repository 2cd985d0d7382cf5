"""The steps of the walk, on the sample database beside the program."""

import os
import re
import time
import traceback

import pyatspi

import tree
from tree import Failure

BUTTON = pyatspi.ROLE_PUSH_BUTTON
TEXT = pyatspi.ROLE_TEXT
PASSWORD = pyatspi.ROLE_PASSWORD_TEXT
COMBO = pyatspi.ROLE_COMBO_BOX
TABLE = pyatspi.ROLE_TABLE
LIST = pyatspi.ROLE_LIST
LABEL = pyatspi.ROLE_LABEL

TITLE = "VELD for Oracle"


class Walk:
    def __init__(self, process, out, program_folder, screenshot):
        self.process = process
        self.out = out
        self.program_folder = program_folder
        self.screenshot = screenshot
        self.run_folder = os.path.dirname(os.path.abspath(program_folder))
        self.app = None
        self.current = "start"
        self.screens_seen = set()

    # --- plumbing ---------------------------------------------------------------------------

    def connect(self):
        def find_app():
            if self.process.poll() is not None:
                raise Failure("the program running", f"it ended with status {self.process.returncode}")
            desk = pyatspi.Registry.getDesktop(0)
            for a in tree.children(desk):
                try:
                    if a.get_process_id() == self.process.pid:
                        return a
                except Exception:
                    continue
            return None

        self.app = tree.wait_for("the program in the accessibility tree", find_app, timeout=30,
                                 seen=lambda: ", ".join(tree.name(a) for a in
                                                        tree.children(pyatspi.Registry.getDesktop(0))) or "no program")

    def run(self):
        started = time.monotonic()
        steps = [getattr(self, n) for n in STEP_ORDER]
        try:
            self.current = "find the program"
            self.connect()
            for fn in steps:
                self.current = fn.__doc__.strip().splitlines()[0]
                print(f"[e2e] {self.current}", end="", flush=True)
                began = time.monotonic()
                fn()
                print(f" ({time.monotonic() - began:.1f} s)")
        except Failure as f:
            self.fail(f)
            raise
        except Exception as e:
            traceback.print_exc()
            self.fail(Failure("the step to run", f"{type(e).__name__}: {e}"))
            raise Failure("the step to run", str(e))
        print(f"[e2e] all steps passed in {time.monotonic() - started:.1f} s")
        return 0

    def fail(self, failure):
        print(f"\nFAIL at step: {self.current}")
        print(f"  expected: {failure.expected}")
        print(f"  seen:     {failure.seen}")
        if self.process.poll() is not None:
            print(f"  the program had ended with status {self.process.returncode}")
        path = os.path.join(self.out, "failure.png")
        try:
            self.screenshot(path)
            print(f"  screenshot: {path}")
        except Exception as e:
            print(f"  no screenshot: {e}")
        if self.app is not None:
            dump = os.path.join(self.out, "failure-tree.txt")
            try:
                with open(dump, "w", encoding="utf-8") as f:
                    for w in tree.windows(self.app):
                        f.write(tree.dump(w) + "\n\n")
                print(f"  tree of the windows on view: {dump}")
            except Exception as e:
                print(f"  no tree dump: {e}")
        print(f"  program output: {os.path.join(self.out, 'program.log')}")

    def screen(self, title, roles=tree.WINDOW_ROLES, timeout=15.0):
        """The window titled `title`; the first time a screen is seen its tree is
        saved and every control in it must have a name."""
        win = tree.window(self.app, title, timeout, roles)
        self.check(win, title)
        return win

    def check(self, win, title):
        """The first time a screen is seen its tree is saved, and every control in it must have a name."""
        key = re.sub(r"[\s/\\]+", "_", title)
        if key in self.screens_seen:
            return
        self.screens_seen.add(key)
        folder = os.path.join(self.out, "trees")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"{len(self.screens_seen):02d}-{key}.txt"), "w", encoding="utf-8") as f:
            f.write(tree.dump(win) + "\n")
        unnamed = tree.unnamed_controls(win)
        if unnamed:
            raise Failure(f"every control of '{title}' named", "unnamed: " + "; ".join(unnamed))

    def message(self, expected_text, timeout=15.0):
        """The message box now on view, whose text must contain `expected_text`; returns (box, text)."""

        def box():
            for w in tree.windows(self.app):
                if tree.role(w) in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG) and tree.name(w) == TITLE:
                    return w
            return None

        win = tree.wait_for(f"a message saying '{expected_text}'", box, timeout,
                            seen=lambda: tree.describe_windows(self.app))
        shown = tree.wait_for("the message's text", lambda: " / ".join(
            tree.name(a) for a in tree.descendants(win) if tree.role(a) == LABEL and tree.name(a)), 5)
        if expected_text not in shown:
            raise Failure(f"a message saying '{expected_text}'", f"'{shown}'")
        self.check(win, "message " + shown[:24])
        return win, shown

    def answer(self, expected_text, button, timeout=15.0):
        """Answers the message box that says `expected_text` with `button`, and waits for it to close."""
        win, shown = self.message(expected_text, timeout)
        tree.press(tree.control(win, BUTTON, button))
        tree.window_gone(self.app, win)
        return shown

    def no_message(self):
        for w in tree.windows(self.app):
            if tree.role(w) in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG) and tree.name(w) == TITLE:
                text = " / ".join(tree.name(a) for a in tree.descendants(w) if tree.role(a) == LABEL)
                raise Failure("no message", f"the message '{text}'")

    def shot(self, name):
        """Saves the screen as it is now as screens/<name>.png under the walk's output folder."""
        folder = os.path.join(self.out, "screens")
        os.makedirs(folder, exist_ok=True)
        time.sleep(0.5)  # the last paint reaches the frame buffer
        self.screenshot(os.path.join(folder, f"{name}.png"))

    # --- the walk ---------------------------------------------------------------------------

    def login_refused(self):
        """login with a wrong password: the server's refusal is shown and the login screen stays"""
        login = self.screen(TITLE, roles={pyatspi.ROLE_FRAME})
        tree.set_text(tree.control(login, TEXT, "ユーザー名"), "SHOP")
        tree.set_text(tree.control(login, PASSWORD, "パスワード"), "wrong")
        tree.set_text(tree.control(login, TEXT, "ホスト文字列"), "embedded")
        tree.press(tree.control(login, BUTTON, "接続"))
        # The first logon makes the sample database, hashing each of its users' passwords at
        # full strength (seconds apiece in the sanitizer build) before the refusal comes.
        self.answer("ORA-01017", "OK", timeout=120.0)
        tree.wait_for("the login screen still on view", lambda: tree.showing(login), 5)

    def login(self):
        """login as SHOP: the main screen opens in place of the login screen"""
        login = self.screen(TITLE, roles={pyatspi.ROLE_FRAME})
        tree.set_text(tree.control(login, PASSWORD, "パスワード"), "shop")
        tree.press(tree.control(login, BUTTON, "接続"))
        self.main = self.screen("メイン画面　　SHOP@embedded")
        tree.window_gone(self.app, login)

    # --- the main screen ---

    def object_list(self):
        return tree.control(self.main, TABLE, "オブジェクト一覧")

    def listed(self):
        return tree.table_rows(self.object_list())

    def show_kind(self, kind, user=None):
        tree.choose(tree.control(self.main, COMBO, "オブジェクトの種類"), kind)
        if user:
            tree.choose(tree.control(self.main, COMBO, "ユーザ"), user)
        count = tree.described(self.main, LABEL, "オブジェクト数")

        def consistent():
            rows = self.listed()
            return rows if tree.name(count) == f"[{len(rows):05d}件]" else None

        return tree.wait_for(f"the count label to match the rows of the {kind} list", consistent, 10,
                             seen=lambda: f"{len(self.listed())} rows, label '{tree.name(count)}'")

    def select(self, kind, object_name, column=0, user=None):
        """Selects the object in the main list; returns its row."""
        rows = self.show_kind(kind, user)
        for i, row in enumerate(rows):
            if bare(row[column]) == object_name:
                tree.select_row(self.object_list(), i)
                return row
        raise Failure(f"{object_name} in the {kind} list", ", ".join(r[column] for r in rows) or "an empty list")

    def menu(self, win, path):
        """Opens the menu bar's menu and clicks its item: path is (menu, item), or
        (action,) for an action of the menu bar itself."""
        top = tree.wait_for(f"the menu '{path[0]}' in '{tree.name(win)}'",
                            lambda: next((m for m in tree.descendants(win) if tree.role(m) == pyatspi.ROLE_MENU_ITEM
                                          and tree.name(m) == path[0]), None), 5,
                            seen=lambda: tree.describe_controls(win, pyatspi.ROLE_MENU_ITEM))
        tree.click(top)
        if len(path) < 2 or not path[1]:
            return

        def item():
            for m in tree.descendants(top):
                if tree.role(m) == pyatspi.ROLE_MENU_ITEM and tree.name(m) == path[1] and tree.showing(m):
                    return m
            return None

        entry = tree.wait_for(f"the item '{path[1]}' in the open menu '{path[0]}'", item, 5,
                              seen=lambda: ", ".join(f"'{tree.name(m)}'" for m in tree.descendants(top)
                                                     if tree.role(m) == pyatspi.ROLE_MENU_ITEM and tree.showing(m))
                              or "a closed menu")
        tree.click(entry)

    # --- the steps, in order ---

    def kinds(self):
        """the main list for each kind of object, its count label matching"""
        for kind, column, expected in KIND_LISTS:
            rows = self.show_kind(kind)
            names = [bare(r[column]) for r in rows]
            if not names:
                raise Failure(f"the {kind} list holding SHOP's objects", "an empty list")
            if expected and expected[0] == "=":
                if sorted(names) != sorted(expected[1:]):
                    raise Failure(f"the {kind} list holding exactly {', '.join(expected[1:])}", ", ".join(names))
            else:
                missing = [e for e in expected if e not in names]
                if missing:
                    raise Failure(f"the {kind} list holding {', '.join(expected)}", ", ".join(names) or "nothing")

    def all_users(self):
        """"全ユーザ" lists the tables of every user, with their owners"""
        rows = self.show_kind("テーブル", "全ユーザ")
        names = [r[0].strip() for r in rows]
        for expected in ("SCOTT.EMP", "SHOP.ITEM"):
            if expected not in names:
                raise Failure(f"{expected} in the list of all users' tables", ", ".join(names[:20]))
        self.show_kind("テーブル", "SHOP")

    def create_sql(self):
        """CREATE SQL of a table, a view and a sequence"""
        for kind, object_name, title, fragments in CREATE_SQL:
            self.select(kind, object_name)
            tree.press(tree.control(self.main, BUTTON, "SQL"))
            view = self.screen(title)
            shown = tree.text(tree.control(view, TEXT, "SQL文"))
            for fragment in fragments:
                if fragment not in shown:
                    raise Failure(f"the CREATE script of {object_name} holding '{fragment}'", shown[:400])
            tree.press(tree.control(view, BUTTON, "戻る"))
            tree.window_gone(self.app, view)

    def sql_screen(self):
        """the SQL screen runs a query, and a CREATE TABLE for the next step"""
        tree.press(tree.control(self.main, BUTTON, "SQL実行"))
        screen = self.screen("SQL文実行画面")
        sql = tree.control(screen, TEXT, "SQL文")
        result = tree.control(screen, TEXT, "実行結果")
        tree.set_text(sql, "SELECT ITEM_NAME, UNIT_PRICE FROM ITEM WHERE ITEM_CODE = 'B-002'")
        tree.press(tree.control(screen, BUTTON, "実行"))
        tree.wait_for("the query's row (水筒 1980) in 実行結果", lambda: "水筒" in tree.text(result) and
                      "1980" in tree.text(result), 10, seen=lambda: repr(tree.text(result)[:300]))
        tree.set_text(sql, "CREATE TABLE E2E_SCRATCH (ID NUMBER(5) PRIMARY KEY, NOTE VARCHAR2(20))")
        tree.press(tree.control(screen, BUTTON, "実行"))
        tree.wait_for("the table created: 正常終了 in 実行結果 in place of the query's rows",
                      lambda: "正常終了" in tree.text(result) and "水筒" not in tree.text(result), 10,
                      seen=lambda: repr(tree.text(result)[:300]) + "; " + tree.describe_windows(self.app))
        # Two message boxes in a row over the SQL screen, whose main screen is hidden:
        # closing them leaves the program and the screen as they were.
        tree.set_text(sql, "")
        tree.press(tree.control(screen, BUTTON, "実行"))
        self.answer("SQL文を入力して下さい！", "OK")
        tree.set_text(sql, "SELECT * FROM E2E_NO_SUCH_TABLE")
        tree.press(tree.control(screen, BUTTON, "実行"))
        self.answer("ORA-00942", "OK")
        time.sleep(0.5)
        if self.process.poll() is not None:
            raise Failure("the program running after two message boxes in a row",
                          f"it ended with status {self.process.returncode}")
        tree.wait_for("the SQL screen on view after the two boxes", lambda: tree.showing(screen), 5)
        for opener, title, closer in (("履歴", "SQL文実行履歴", "キャンセル"),
                                      ("SQL文入力支援画面の表示", "SQL文入力支援画面", "閉じる")):
            tree.press(tree.control(screen, BUTTON, opener))
            helper = self.screen(title)
            tree.press(tree.control(helper, BUTTON, closer))
            tree.window_gone(self.app, helper)
        tree.press(tree.control(screen, BUTTON, "終了"))
        tree.window_gone(self.app, screen)
        tree.wait_for("the main screen back", lambda: tree.showing(self.main), 5)

    def other_screens(self):
        """every other screen opens from the main screen with each control named, and closes"""
        for table, opener, title, closer in OTHER_SCREENS:
            if table:
                self.select("テーブル", table)
            if opener.startswith("menu:"):
                self.menu(self.main, tuple(opener[5:].split("/")))
            else:
                tree.press(tree.control(self.main, BUTTON, opener))
            win = self.screen(title)
            if title in SHOTS:
                self.shot(SHOTS[title])
            if closer.startswith("menu:"):
                self.menu(win, tuple(closer[5:].split("/")))
            else:
                tree.press(tree.control(win, BUTTON, closer))
            tree.window_gone(self.app, win)
            tree.wait_for("the main screen back", lambda: tree.showing(self.main), 5)

    def rename_and_drop(self):
        """rename and drop of a scratch table, answering the questions"""
        self.show_kind("ビュー")
        self.select("テーブル", "E2E_SCRATCH")
        self.menu(self.main, ("オブジェクト操作(M)", "オブジェクト名の変更"))
        dialog = self.screen("オブジェクト名の変更")
        tree.set_text(tree.control(dialog, TEXT, "変更後オブジェクト名"), "E2E_RENAMED")
        tree.press(tree.control(dialog, BUTTON, "変更"))
        self.answer("本当に変更しても良いですか？", "はい(Y)")
        self.answer("[E2E_SCRATCH]を[E2E_RENAMED]に変更しました", "OK")
        tree.window_gone(self.app, dialog)
        names = [bare(r[0]) for r in self.show_kind("テーブル")]
        if "E2E_RENAMED" not in names or "E2E_SCRATCH" in names:
            raise Failure("E2E_RENAMED in place of E2E_SCRATCH in the table list", ", ".join(names))

        self.select("テーブル", "E2E_RENAMED")
        tree.press(tree.control(self.main, BUTTON, "削除"))
        self.answer("[SHOP.E2E_RENAMED]を本当に削除しても良いですか？", "いいえ(N)")
        names = [bare(r[0]) for r in self.show_kind("テーブル")]
        if "E2E_RENAMED" not in names:
            raise Failure("E2E_RENAMED kept after answering No", ", ".join(names))
        self.drop_table("E2E_RENAMED")

    def drop_table(self, table):
        """Drops a table of SHOP from the main screen, answering Yes to the question."""
        self.select("テーブル", table)
        tree.press(tree.control(self.main, BUTTON, "削除"))
        self.answer(f"[SHOP.{table}]を本当に削除しても良いですか？", "はい(Y)")
        self.answer(f"SHOP.{table} を削除しました", "OK")
        self.answer(f"テーブル[SHOP.{table}]を削除しました", "OK")
        # The count label follows a refresh of the list, not the removal of one row.
        self.show_kind("ビュー")
        names = [bare(r[0]) for r in self.show_kind("テーブル")]
        if table in names:
            raise Failure(f"{table} gone from the table list", ", ".join(names))

    def data_browser(self):
        """the data browser searches ITEM and edits a row's price"""
        self.select("テーブル", "ITEM")
        tree.press(tree.control(self.main, BUTTON, "開く"))
        browser = self.screen("SHOP.ITEM テーブル ： データ編集前画面（検索 ・ 一覧）")
        tree.set_text(tree.control(browser, TEXT, "WHERE 条件"), "CATEGORY = 'KITCHEN'")
        tree.press(tree.control(browser, BUTTON, "データ検索"))
        data = tree.control(browser, TABLE, "データ一覧")
        rows = tree.wait_for("the two KITCHEN items in データ一覧", lambda: len(tree.table_rows(data)) == 2 and
                             tree.table_rows(data), 10, seen=lambda: str(tree.table_rows(data)))
        codes = [r[0].strip() for r in rows]
        if sorted(codes) != ["B-001", "B-002"]:
            raise Failure("B-001 and B-002 found", ", ".join(codes))
        tree.select_row(data, codes.index("B-002"))
        tree.press(tree.control(browser, BUTTON, "修正登録"))
        editor = self.screen("SHOP.ITEM テーブル ： データ編集画面 【修正登録モード】")
        price = tree.control(editor, TEXT, "UNIT_PRICE")
        tree.wait_for("the row's price 1980 in UNIT_PRICE", lambda: tree.text(price).strip() == "1980", 5,
                      seen=lambda: repr(tree.text(price)))
        tree.set_text(price, EDITED_PRICE)
        tree.press(tree.control(editor, BUTTON, "修正実行"))
        self.answer("このデータを修正登録しても良いですか？", "OK")
        self.answer("修正登録完了", "OK")
        tree.window_gone(self.app, editor)
        tree.wait_for(f"B-002 at the new price {EDITED_PRICE} in the browser's list", lambda: any(
            r[0].strip() == "B-002" and EDITED_PRICE in [c.strip() for c in r] for r in tree.table_rows(data)), 10,
            seen=lambda: str(tree.table_rows(data)))
        tree.press(tree.control(browser, BUTTON, "終了"))
        tree.window_gone(self.app, browser)
        tree.wait_for("the main screen back", lambda: tree.showing(self.main), 5)

    def design_table(self):
        """the table designer makes a table of three columns and a key; the main list shows it, its CREATE SQL matching"""
        tree.press(tree.control(self.main, BUTTON, "表作成"))
        designer = self.screen("テーブル作成画面")
        tree.set_text(tree.control(designer, TEXT, "テーブル名"), DESIGNED_TABLE.lower())
        for column in DESIGNED_COLUMNS:
            self.define_column(designer, *column)
        listed = [[c.strip() for c in r] for r in tree.table_rows(tree.control(designer, TABLE, "カラム一覧"))]
        if listed != DESIGNED_ROWS:
            raise Failure(f"the column list holding {DESIGNED_ROWS}", str(listed))
        self.shot("table-designer")
        tree.press(tree.control(designer, BUTTON, "次へ"))
        tree.set_checked(tree.control(designer, pyatspi.ROLE_CHECK_BOX, "プライマリーキーを使用する"))
        tree.set_text(tree.control(designer, TEXT, "プライマリーキー名"), DESIGNED_KEY)
        tree.choose(tree.control(designer, COMBO, "キーにするカラム"), DESIGNED_ROWS[0][0])
        tree.press(tree.control(designer, BUTTON, "キーへ追加"))
        keys = tree.control(designer, LIST, "プライマリーキーのカラム")
        tree.wait_for(f"{DESIGNED_ROWS[0][0]} as the key's only column", lambda: tree.list_entries(keys) ==
                      [DESIGNED_ROWS[0][0]], 5, seen=lambda: str(tree.list_entries(keys)))
        tree.press(tree.control(designer, BUTTON, "作成開始(F5)"))
        self.answer("テーブルを作成しました。", "OK")
        tree.press(tree.control(designer, BUTTON, "終了"))
        tree.window_gone(self.app, designer)
        tree.wait_for("the main screen back", lambda: tree.showing(self.main), 5)

        self.select("テーブル", DESIGNED_TABLE)
        tree.press(tree.control(self.main, BUTTON, "SQL"))
        view = self.screen("SQL文")
        shown = tree.text(tree.control(view, TEXT, "SQL文")).replace("\r\n", "\n").rstrip("\n")
        if shown != DESIGNED_SCRIPT:
            raise Failure(f"the CREATE script of {DESIGNED_TABLE}:\n{DESIGNED_SCRIPT}", "\n" + shown)
        tree.press(tree.control(view, BUTTON, "戻る"))
        tree.window_gone(self.app, view)

    def define_column(self, designer, column_name, type_name, length, scale, not_null, default):
        """Adds one column through the column definition dialog."""
        tree.press(tree.control(designer, BUTTON, "新規追加"))
        dialog = self.screen("カラム定義")
        tree.set_text(tree.control(dialog, TEXT, "カラム名"), column_name)
        tree.choose(tree.control(dialog, COMBO, "データ型"), type_name)
        if length:
            # The length box is called by its row's label, which NUMBER turns into "精度/桁".
            tree.set_text(tree.control(dialog, TEXT, "精度/桁" if type_name == "NUMBER" else "長さ"), length)
        if scale:
            tree.set_text(tree.control(dialog, TEXT, "桁"), scale)
        tree.set_checked(tree.control(dialog, pyatspi.ROLE_CHECK_BOX, "NULLを許可しない"), not_null)
        if default:
            tree.set_text(tree.control(dialog, TEXT, "DEFAULT"), default)
        tree.press(tree.control(dialog, BUTTON, "登録"))
        tree.window_gone(self.app, dialog)

    def export_table(self):
        """ファイル出力 writes ITEM as CSV; the file's bytes are CP932 with CR LF, as the data says"""
        self.select("テーブル", "ITEM")
        tree.press(tree.control(self.main, BUTTON, "出力"))
        screen = self.screen("ファイル出力")
        for choice in ("データ", "CSV（カンマ区切り）", "ヘッダを付ける"):
            if not tree.has_state(tree.control(screen, pyatspi.ROLE_RADIO_BUTTON, choice), pyatspi.STATE_CHECKED):
                raise Failure(f"'{choice}' chosen when the screen opens", "not chosen")
        path = os.path.join(self.run_folder, "SHOP_ITEM.csv")
        if os.path.exists(path):
            os.remove(path)  # an export appends to what the file holds
        tree.set_text(tree.control(screen, TEXT, "保存先"), path)
        tree.press(tree.control(screen, BUTTON, "出力開始"))
        self.answer("出力しました。", "OK")
        with open(path, "rb") as f:
            written = f.read()
        expected = exported_csv()
        if written != expected:
            raise Failure(f"{path} holding ITEM as CSV, CP932 with CR LF ({len(expected)} bytes)",
                          first_difference(expected, written))
        tree.press(tree.control(screen, BUTTON, "終了"))
        tree.window_gone(self.app, screen)
        tree.wait_for("the main screen back", lambda: tree.showing(self.main), 5)

    def drop_designed(self):
        """the designed table is dropped, answering the question"""
        self.drop_table(DESIGNED_TABLE)

    def record_editor_null(self):
        """the record editor's NULL box, ticked through its Toggle action, empties CATEGORY and executing saves NULL"""
        self.select("テーブル", "ITEM")
        tree.press(tree.control(self.main, BUTTON, "開く"))
        browser = self.screen("SHOP.ITEM テーブル ： データ編集前画面（検索 ・ 一覧）")
        tree.set_text(tree.control(browser, TEXT, "WHERE 条件"), "")
        tree.press(tree.control(browser, BUTTON, "データ検索"))
        data = tree.control(browser, TABLE, "データ一覧")
        rows = tree.wait_for("the four items in データ一覧", lambda: len(tree.table_rows(data)) == 4 and
                             tree.table_rows(data), 10, seen=lambda: str(tree.table_rows(data)))
        codes = [r[0].strip() for r in rows]

        def edit_a001():
            tree.select_row(data, codes.index("A-001"))
            tree.press(tree.control(browser, BUTTON, "修正登録"))
            return self.screen("SHOP.ITEM テーブル ： データ編集画面 【修正登録モード】")

        def category_of_a001():
            return next((r[3].strip() for r in tree.table_rows(data) if r[0].strip() == "A-001"), None)

        editor = edit_a001()
        category = tree.control(editor, TEXT, "CATEGORY")
        tree.wait_for("STATIONERY in CATEGORY", lambda: tree.text(category).strip() == "STATIONERY", 5,
                      seen=lambda: repr(tree.text(category)))
        tree.set_checked(tree.control(editor, pyatspi.ROLE_CHECK_BOX, "CATEGORY NULL"))
        tree.wait_for("CATEGORY emptied by its NULL box", lambda: tree.text(category) == "", 5,
                      seen=lambda: repr(tree.text(category)))
        tree.press(tree.control(editor, BUTTON, "修正実行"))
        self.answer("このデータを修正登録しても良いですか？", "OK")
        self.answer("修正登録完了", "OK")
        tree.window_gone(self.app, editor)
        tree.wait_for("A-001's CATEGORY shown as NULL in the list", lambda: category_of_a001() == "NULL", 10,
                      seen=lambda: str(tree.table_rows(data)))
        self.shot("data-browser")

        # Typing the value back clears the box; the export step finds the sample's data again.
        editor = edit_a001()
        category = tree.control(editor, TEXT, "CATEGORY")
        tree.set_text(category, "STATIONERY")
        null_box = tree.control(editor, pyatspi.ROLE_CHECK_BOX, "CATEGORY NULL")
        tree.wait_for("the NULL box cleared by typing", lambda: not tree.has_state(null_box, pyatspi.STATE_CHECKED),
                      5, seen=lambda: "checked")
        tree.press(tree.control(editor, BUTTON, "修正実行"))
        self.answer("このデータを修正登録しても良いですか？", "OK")
        self.answer("修正登録完了", "OK")
        tree.window_gone(self.app, editor)
        tree.wait_for("A-001 in STATIONERY again", lambda: category_of_a001() == "STATIONERY", 10,
                      seen=lambda: str(tree.table_rows(data)))
        tree.press(tree.control(browser, BUTTON, "終了"))
        tree.window_gone(self.app, browser)
        tree.wait_for("the main screen back", lambda: tree.showing(self.main), 5)

    def index_designer(self):
        """the index designer shows its table box; choosing the second table by keyboard lists that table's columns"""
        tree.press(tree.control(self.main, BUTTON, "索引"))
        designer = self.screen("インデックス作成")
        tables = tree.control(designer, COMBO, "テーブル名")
        columns = tree.control(designer, LIST, "使用カラム")
        first = tree.wait_for("ITEM's columns listed first", lambda: tree.list_entries(columns) == [
            "昇順\u3000" + c for c in ("ITEM_CODE", "ITEM_NAME", "UNIT_PRICE", "CATEGORY")] and
            tree.list_entries(columns), 5, seen=lambda: f"{tree.combo_value(tables)}: {tree.list_entries(columns)}")
        tree.choose(tables, "SHOP.MEMBER")
        member = ["昇順\u3000" + c for c in ("MEMBER_NO", "MEMBER_NAME", "KANA_NAME", "EMAIL", "GENDER", "JOINED")]
        tree.wait_for("MEMBER's columns in 使用カラム", lambda: tree.list_entries(columns) == member, 5,
                      seen=lambda: str(tree.list_entries(columns)))
        if first == member:
            raise Failure("another column list for another table", str(first))
        # A column ticked through its item's Toggle action, as a screen reader does.
        # (Qt 6.4's bridge does not pass "checkable" on; the tick shows as "checked".)
        item = tree.children(columns)[1]
        action = item.queryAction()
        actions = [action.getName(i) for i in range(action.nActions)]
        if "Toggle" not in actions:
            raise Failure("the column items offering Toggle", ", ".join(actions) or "no action")
        tree.set_checked(item)
        tree.press(tree.control(designer, BUTTON, "終了"))
        tree.window_gone(self.app, designer)
        tree.wait_for("the main screen back", lambda: tree.showing(self.main), 5)

    def logout(self):
        """logout: the login screen returns; closing it ends the program cleanly"""
        tree.press(tree.control(self.main, BUTTON, "終了(切断)"))
        login = self.screen(TITLE, roles={pyatspi.ROLE_FRAME})
        self.menu(login, ("ファイル(F)", "終了(X)"))
        try:
            status = self.process.wait(timeout=15)
        except Exception:
            raise Failure("the program ended after closing the login screen", "still running")
        if status != 0:
            raise Failure("the program ended with status 0", f"status {status} (see program.log)")
        with open(os.path.join(self.out, "program.log"), encoding="utf-8", errors="replace") as f:
            warned = [line.strip() for line in f if QT_MISUSE.match(line)]
        if warned:
            raise Failure("no warning of Qt's about a misused file, object or widget in program.log",
                          "; ".join(warned[:5]))


# Qt's warnings that point at a fault of the program (a file opened without a
# name, a bad connection or layout), as opposed to news about the display.
QT_MISUSE = re.compile(r"^(QFSFileEngine|QFile|QIODevice|QObject|QWidget|QLayout|QPainter|QAccessible)\S*:")


def bare(listed_name):
    """The object's name without its owner, as the main list shows it for one user."""
    return listed_name.strip().split(".")[-1]


# Each kind's list for SHOP: the column of the name, and the names, "=" first
# meaning exactly these, else at least these.
KIND_LISTS = [
    ("テーブル", 0, ["=", "ITEM", "MEMBER", "ORDER_HEAD", "ORDER_LINE"]),
    ("ビュー", 0, ["=", "V_MEMBER_LIST", "V_ORDER_TOTAL"]),
    ("インデックス", 0, ["IX_ORDER_HEAD_DATE", "IX_ITEM_CATEGORY", "IX_MEMBER_KANA", "IX_ORDER_LINE_ITEM", "PK_ITEM"]),
    ("制約", 1, ["PK_ITEM", "FK_ORDER_LINE_ITEM", "CK_ITEM_PRICE", "UQ_MEMBER_EMAIL"]),
    ("プロシージャ", 0, ["=", "CANCEL_ORDER"]),
    ("ファンクション", 0, ["=", "ORDER_TOTAL"]),
    ("パッケージ", 0, ["=", "SHOP_PKG"]),
    ("パッケージボディ", 0, ["=", "SHOP_PKG"]),
    ("トリガー", 0, ["=", "TRG_ORDER_HEAD_AUDIT", "TRG_ORDER_LINE_NOTE"]),
    ("シーケンス", 0, ["=", "SEQ_MEMBER_NO", "SEQ_ORDER_NO"]),
    ("シノニム", 0, ["=", "ITEMS"]),
]

CREATE_SQL = [
    ("テーブル", "ITEM", "SQL文", ["CREATE TABLE", "ITEM_CODE", "UNIT_PRICE"]),
    ("ビュー", "V_MEMBER_LIST", "SQL文", ["CREATE VIEW", "V_MEMBER_LIST", "FROM MEMBER"]),
    ("シーケンス", "SEQ_ORDER_NO", "シーケンス作成用SQL", ["CREATE SEQUENCE", "SEQ_ORDER_NO", "INCREMENT BY 1"]),
]

# The price the data browser gives B-002.
EDITED_PRICE = "2100"

# ITEM as the sample creates it, in key order.
SAMPLE_ITEMS = [
    ("A-001", "ボールペン", "120", "STATIONERY"),
    ("A-002", "ノート", "180", "STATIONERY"),
    ("B-001", "マグカップ", "850", "KITCHEN"),
    ("B-002", "水筒", "1980", "KITCHEN"),
]


def exported_csv():
    """ITEM as the CSV export writes it after the data browser's edit: a header
    line, every value in double quotes, CP932, CR LF."""
    lines = ['"ITEM_CODE","ITEM_NAME","UNIT_PRICE","CATEGORY"']
    for code, item_name, price, category in SAMPLE_ITEMS:
        price = EDITED_PRICE if code == "B-002" else price
        lines.append(",".join(f'"{v}"' for v in (code, item_name, price, category)))
    return "".join(line + "\r\n" for line in lines).encode("cp932")


def first_difference(expected, seen):
    """Where two files' bytes part: the line, both versions of it, the byte offset."""
    at = next((i for i, (a, b) in enumerate(zip(expected, seen)) if a != b), min(len(expected), len(seen)))
    line = expected[:at].count(b"\n")
    start = expected.rfind(b"\n", 0, at) + 1

    def line_of(data):
        end = data.find(b"\n", start)
        return data[start:end + 1 if end >= 0 else len(data)]

    return (f"{len(seen)} bytes, differing from byte {at} in line {line + 1}: expected {line_of(expected)!r}, "
            f"seen {line_of(seen)!r}")


# The table designed in the walk: its name as listed after the designer has
# upper-cased what was typed, its columns as typed into the column dialog
# (name, type, length, scale, NOT NULL, default), the rows the designer lists,
# its key, and the CREATE script the main screen gives from the catalogue.
DESIGNED_TABLE = "E2E_DESIGNED"
DESIGNED_COLUMNS = [
    ("ITEM_ID", "NUMBER", "6", "", True, ""),
    ("TITLE", "VARCHAR2", "40", "", False, "未設定"),
    ("PRICE", "NUMBER", "8", "2", False, ""),
]
DESIGNED_ROWS = [
    ["ITEM_ID", "NUMBER", "6,0", "×", "", ""],
    ["TITLE", "VARCHAR2", "40", "", "'未設定'", ""],
    ["PRICE", "NUMBER", "8,2", "", "", ""],
]
DESIGNED_KEY = "PK_E2E_DESIGNED"
DESIGNED_SCRIPT = "\n".join([
    'CREATE TABLE "SHOP"."E2E_DESIGNED"',
    '("ITEM_ID" number(6)    NOT NULL,',
    ' "TITLE"   varchar2(40) DEFAULT \'未設定\',',
    ' "PRICE"   number(8, 2),',
    ' CONSTRAINT "PK_E2E_DESIGNED" PRIMARY KEY ("ITEM_ID"))',
    '/',
])

# The screens opened only to see them in the accessibility tree: the table to
# select first, the button (or "menu:" menu/item) that opens it, its title and
# the button (or menu item) that closes it.
OTHER_SCREENS = [
    (None, "ビュー", "ビュー作成画面", "終了"),
    (None, "索引", "インデックス作成", "終了"),
    (None, "ユーザ", "ユーザ作成画面", "終了"),
    (None, "一括出力", "一括ファイル出力", "終了"),
    (None, "辞書", "カラム辞書編集画面面", "menu:編集(E)/終了(X)"),
    ("ITEM", "列情報", "カラム情報一覧", "戻る"),
    ("ITEM", "取込", "ファイルからデータをインポート", "キャンセル"),
    ("ITEM", "変更", "テーブル定義変更【SHOP.ITEMテーブル】", "終了"),
    (None, "menu:オプション(O)/", "オプション設定画面", "戻る"),
]

# The screenshots other_screens takes, by title: the file name under screens/.
SHOTS = {
    "一括ファイル出力": "bulk-output",
    "ファイルからデータをインポート": "import",
    "テーブル定義変更【SHOP.ITEMテーブル】": "alteration",
}

STEP_ORDER = ["login_refused", "login", "kinds", "all_users", "create_sql", "sql_screen", "rename_and_drop",
              "data_browser", "record_editor_null", "design_table", "export_table", "other_screens", "drop_designed",
              "index_designer", "logout"]
