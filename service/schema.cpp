/*
 * Brings a SQLite file to the shape the service expects and leaves its counters agreeing with its
 * rows. Three lists of SQL run in order: tables with their indexes, then counter tables with their
 * triggers, then the recount. After that, an insert, status change or delete on questions, answers
 * or notifications moves user_counters and lecture_counters through the triggers, so code that
 * writes those rows must not adjust the counters itself. The lists can run again on a filled
 * database, because the CREATE statements skip what exists and the recount empties the counters
 * before refilling them.
 */
#include "schema.h"

namespace kv {

namespace {
// The constraints hold whatever the calling code does: credits cannot drop below 0, so taking 1
// from a user who has 0 is refused; UNIQUE on answers.questionID allows one answer per question. A
// new status or purpose needs its CHECK list widened. IF NOT EXISTS leaves an existing table as it
// is, so an edited column or CHECK reaches new databases only, and an old one needs its own
// migration. devices_unused is a partial index: SQLite uses it only for queries whose condition
// implies userID IS NULL.
const char* const kTables[] = {
    R"(CREATE TABLE IF NOT EXISTS classes (
        id INTEGER PRIMARY KEY, className TEXT NOT NULL, sortOrder INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE IF NOT EXISTS lectures (
        id INTEGER PRIMARY KEY, lectureName TEXT NOT NULL, colors TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS class_lectures (
        id INTEGER PRIMARY KEY,
        classID INTEGER NOT NULL REFERENCES classes(id),
        lectureID INTEGER NOT NULL REFERENCES lectures(id),
        UNIQUE(classID, lectureID)))",
    R"(CREATE TABLE IF NOT EXISTS categories (
        id INTEGER PRIMARY KEY,
        classLectureID INTEGER NOT NULL REFERENCES class_lectures(id), name TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS counties (id INTEGER PRIMARY KEY, name TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS users (
        id INTEGER PRIMARY KEY,
        mobilePhone TEXT NOT NULL UNIQUE,
        nameSurname TEXT NOT NULL,
        passwordHash TEXT NOT NULL,
        groupID TEXT NOT NULL CHECK (groupID IN ('2','3')),
        classID INTEGER REFERENCES classes(id),
        tcKimlik TEXT NOT NULL DEFAULT '',
        countyID INTEGER REFERENCES counties(id),
        gender TEXT NOT NULL DEFAULT '',
        credits INTEGER NOT NULL DEFAULT 0 CHECK (credits >= 0),
        confirmed INTEGER NOT NULL DEFAULT 0,
        createdAt INTEGER NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS teacher_lectures (
        teacherID INTEGER NOT NULL REFERENCES users(id),
        classLectureID INTEGER NOT NULL REFERENCES class_lectures(id),
        PRIMARY KEY (teacherID, classLectureID)))",
    // Tokens are kept only as their SHA-256: a copy of the database hands out no sessions.
    R"(CREATE TABLE IF NOT EXISTS devices (
        tokenHash TEXT PRIMARY KEY,
        userID INTEGER REFERENCES users(id),
        deviceInfo TEXT NOT NULL DEFAULT '',
        createdAt INTEGER NOT NULL, lastSeen INTEGER NOT NULL))",
    // Devices nobody is signed in on, by when they were last seen: the ones to forget.
    "CREATE INDEX IF NOT EXISTS devices_unused ON devices(lastSeen) WHERE userID IS NULL",
    R"(CREATE TABLE IF NOT EXISTS one_time_codes (
        mobilePhone TEXT NOT NULL, purpose TEXT NOT NULL CHECK (purpose IN ('sms','reset')),
        codeHash TEXT NOT NULL, expiresAt INTEGER NOT NULL, attempts INTEGER NOT NULL DEFAULT 0,
        sentAt INTEGER NOT NULL,
        PRIMARY KEY (mobilePhone, purpose)))",
    // Sends and failures per phone number or device over a fixed window; only the window's end clears one.
    R"(CREATE TABLE IF NOT EXISTS rate_counts (
        scope TEXT NOT NULL, subject TEXT NOT NULL, windowStart INTEGER NOT NULL, count INTEGER NOT NULL,
        PRIMARY KEY (scope, subject)))",
    R"(CREATE TABLE IF NOT EXISTS questions (
        id INTEGER PRIMARY KEY,
        studentID INTEGER NOT NULL REFERENCES users(id),
        classLectureID INTEGER NOT NULL REFERENCES class_lectures(id),
        content TEXT NOT NULL DEFAULT '',
        filePath TEXT NOT NULL, thumbPath TEXT NOT NULL,
        status TEXT NOT NULL CHECK (status IN ('waiting','solving','answered','deleted','declined')),
        holderID INTEGER REFERENCES users(id), holdUntil INTEGER NOT NULL DEFAULT 0,
        createdAt INTEGER NOT NULL))",
    "CREATE INDEX IF NOT EXISTS questions_by_student ON questions(studentID, status, id)",
    // The waiting list asks for two statuses, newest first: walking this one in id order (the status
    // read from the index) serves the page without sorting every matching row first.
    "CREATE INDEX IF NOT EXISTS questions_by_student_newest ON questions(studentID, id, status)",
    "CREATE INDEX IF NOT EXISTS questions_held ON questions(status, holdUntil)",
    "CREATE INDEX IF NOT EXISTS questions_by_lecture ON questions(classLectureID, status, id)",
    R"(CREATE TABLE IF NOT EXISTS answers (
        id INTEGER PRIMARY KEY,
        questionID INTEGER NOT NULL UNIQUE REFERENCES questions(id),
        teacherID INTEGER NOT NULL REFERENCES users(id),
        catID INTEGER NOT NULL REFERENCES categories(id),
        content TEXT NOT NULL DEFAULT '',
        filePath TEXT NOT NULL, fileType TEXT NOT NULL CHECK (fileType IN ('image','sound')),
        smileID INTEGER, createdAt INTEGER NOT NULL))",
    "CREATE INDEX IF NOT EXISTS answers_by_teacher ON answers(teacherID, id)",
    R"(CREATE TABLE IF NOT EXISTS reports (
        id INTEGER PRIMARY KEY, questionID INTEGER NOT NULL REFERENCES questions(id),
        userID INTEGER NOT NULL REFERENCES users(id), content TEXT NOT NULL, createdAt INTEGER NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS notifications (
        id INTEGER PRIMARY KEY, userID INTEGER NOT NULL REFERENCES users(id),
        title TEXT NOT NULL, content TEXT NOT NULL, gotoPage TEXT, questionID INTEGER,
        unread INTEGER NOT NULL DEFAULT 1, createdAt INTEGER NOT NULL))",
    "CREATE INDEX IF NOT EXISTS notifications_by_user ON notifications(userID, id)",
    R"(CREATE TABLE IF NOT EXISTS credit_packages (
        id INTEGER PRIMARY KEY, name TEXT NOT NULL, credit INTEGER NOT NULL, price TEXT NOT NULL,
        imagePath TEXT NOT NULL, image2Path TEXT NOT NULL, isPromotion INTEGER NOT NULL DEFAULT 0,
        sortOrder INTEGER NOT NULL DEFAULT 0))",
    // No card data is kept: the attempt, its package and its outcome are enough to credit once.
    R"(CREATE TABLE IF NOT EXISTS payments (
        checkID TEXT PRIMARY KEY, userID INTEGER NOT NULL REFERENCES users(id),
        packageID INTEGER NOT NULL REFERENCES credit_packages(id),
        state TEXT NOT NULL CHECK (state IN ('pending','paid','cancelled')), createdAt INTEGER NOT NULL))",
    // The answers of posts that acted, by the key the client sent with them (requestKeys.h).
    R"(CREATE TABLE IF NOT EXISTS request_keys (
        userID INTEGER NOT NULL REFERENCES users(id), path TEXT NOT NULL, requestKey TEXT NOT NULL,
        answer TEXT NOT NULL, createdAt INTEGER NOT NULL,
        PRIMARY KEY (userID, path, requestKey)))",
    "CREATE INDEX IF NOT EXISTS request_keys_by_age ON request_keys(createdAt)",
    R"(CREATE TABLE IF NOT EXISTS prepaid_codes (
        code TEXT PRIMARY KEY, credit INTEGER NOT NULL,
        usedBy INTEGER REFERENCES users(id), usedAt INTEGER))",
    R"(CREATE TABLE IF NOT EXISTS contacts (
        id INTEGER PRIMARY KEY, userID INTEGER REFERENCES users(id), nameSurname TEXT NOT NULL,
        email TEXT NOT NULL, mobilePhone TEXT NOT NULL, message TEXT NOT NULL, createdAt INTEGER NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS error_reports (
        id INTEGER PRIMARY KEY, userID INTEGER REFERENCES users(id),
        errorMessage TEXT NOT NULL, errorTrace TEXT NOT NULL, createdAt INTEGER NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS push_players (
        playerID TEXT PRIMARY KEY, userID INTEGER REFERENCES users(id), pushToken TEXT NOT NULL DEFAULT ''))",
    R"(CREATE TABLE IF NOT EXISTS competition_pictures (
        id INTEGER PRIMARY KEY, path TEXT NOT NULL, kind TEXT NOT NULL CHECK (kind IN ('main','award'))))",
};

// What a poll shows (open and answered questions of a student, answers of a teacher, unread
// notifications, waiting questions of a lecture) is kept as counters, moved by triggers on every change,
// so that a poll reads one row instead of counting thousands.
const char* const kCounters[] = {
    R"(CREATE TABLE IF NOT EXISTS user_counters (
        userID INTEGER PRIMARY KEY, openQuestions INTEGER NOT NULL DEFAULT 0,
        answeredQuestions INTEGER NOT NULL DEFAULT 0, answersGiven INTEGER NOT NULL DEFAULT 0,
        unreadNotifications INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE IF NOT EXISTS lecture_counters (
        classLectureID INTEGER PRIMARY KEY, waitingQuestions INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TRIGGER IF NOT EXISTS count_question_added AFTER INSERT ON questions BEGIN
        INSERT OR IGNORE INTO user_counters (userID) VALUES (NEW.studentID);
        UPDATE user_counters SET openQuestions = openQuestions + (NEW.status IN ('waiting','solving')),
            answeredQuestions = answeredQuestions + (NEW.status = 'answered') WHERE userID = NEW.studentID;
        INSERT OR IGNORE INTO lecture_counters (classLectureID) VALUES (NEW.classLectureID);
        UPDATE lecture_counters SET waitingQuestions = waitingQuestions + (NEW.status = 'waiting')
            WHERE classLectureID = NEW.classLectureID;
    END)",
    R"(CREATE TRIGGER IF NOT EXISTS count_question_changed AFTER UPDATE OF status, studentID, classLectureID
        ON questions BEGIN
        UPDATE user_counters SET openQuestions = openQuestions - (OLD.status IN ('waiting','solving')),
            answeredQuestions = answeredQuestions - (OLD.status = 'answered') WHERE userID = OLD.studentID;
        INSERT OR IGNORE INTO user_counters (userID) VALUES (NEW.studentID);
        UPDATE user_counters SET openQuestions = openQuestions + (NEW.status IN ('waiting','solving')),
            answeredQuestions = answeredQuestions + (NEW.status = 'answered') WHERE userID = NEW.studentID;
        UPDATE lecture_counters SET waitingQuestions = waitingQuestions - (OLD.status = 'waiting')
            WHERE classLectureID = OLD.classLectureID;
        INSERT OR IGNORE INTO lecture_counters (classLectureID) VALUES (NEW.classLectureID);
        UPDATE lecture_counters SET waitingQuestions = waitingQuestions + (NEW.status = 'waiting')
            WHERE classLectureID = NEW.classLectureID;
    END)",
    R"(CREATE TRIGGER IF NOT EXISTS count_question_removed AFTER DELETE ON questions BEGIN
        UPDATE user_counters SET openQuestions = openQuestions - (OLD.status IN ('waiting','solving')),
            answeredQuestions = answeredQuestions - (OLD.status = 'answered') WHERE userID = OLD.studentID;
        UPDATE lecture_counters SET waitingQuestions = waitingQuestions - (OLD.status = 'waiting')
            WHERE classLectureID = OLD.classLectureID;
    END)",
    R"(CREATE TRIGGER IF NOT EXISTS count_answer_added AFTER INSERT ON answers BEGIN
        INSERT OR IGNORE INTO user_counters (userID) VALUES (NEW.teacherID);
        UPDATE user_counters SET answersGiven = answersGiven + 1 WHERE userID = NEW.teacherID;
    END)",
    R"(CREATE TRIGGER IF NOT EXISTS count_answer_moved AFTER UPDATE OF teacherID ON answers BEGIN
        UPDATE user_counters SET answersGiven = answersGiven - 1 WHERE userID = OLD.teacherID;
        INSERT OR IGNORE INTO user_counters (userID) VALUES (NEW.teacherID);
        UPDATE user_counters SET answersGiven = answersGiven + 1 WHERE userID = NEW.teacherID;
    END)",
    R"(CREATE TRIGGER IF NOT EXISTS count_answer_removed AFTER DELETE ON answers BEGIN
        UPDATE user_counters SET answersGiven = answersGiven - 1 WHERE userID = OLD.teacherID;
    END)",
    R"(CREATE TRIGGER IF NOT EXISTS count_notification_added AFTER INSERT ON notifications BEGIN
        INSERT OR IGNORE INTO user_counters (userID) VALUES (NEW.userID);
        UPDATE user_counters SET unreadNotifications = unreadNotifications + (NEW.unread = 1)
            WHERE userID = NEW.userID;
    END)",
    R"(CREATE TRIGGER IF NOT EXISTS count_notification_changed AFTER UPDATE OF unread, userID ON notifications BEGIN
        UPDATE user_counters SET unreadNotifications = unreadNotifications - (OLD.unread = 1)
            WHERE userID = OLD.userID;
        INSERT OR IGNORE INTO user_counters (userID) VALUES (NEW.userID);
        UPDATE user_counters SET unreadNotifications = unreadNotifications + (NEW.unread = 1)
            WHERE userID = NEW.userID;
    END)",
    R"(CREATE TRIGGER IF NOT EXISTS count_notification_removed AFTER DELETE ON notifications BEGIN
        UPDATE user_counters SET unreadNotifications = unreadNotifications - (OLD.unread = 1)
            WHERE userID = OLD.userID;
    END)",
};

// Counted afresh at every start: a database from before the counters, or one changed by hand, starts right.
const char* const kRecount[] = {
    "DELETE FROM user_counters",
    R"(INSERT INTO user_counters (userID, openQuestions, answeredQuestions, answersGiven, unreadNotifications)
        SELECT u.id,
            (SELECT COUNT(*) FROM questions q WHERE q.studentID = u.id AND q.status IN ('waiting','solving')),
            (SELECT COUNT(*) FROM questions q WHERE q.studentID = u.id AND q.status = 'answered'),
            (SELECT COUNT(*) FROM answers a WHERE a.teacherID = u.id),
            (SELECT COUNT(*) FROM notifications n WHERE n.userID = u.id AND n.unread = 1)
        FROM users u)",
    "DELETE FROM lecture_counters",
    R"(INSERT INTO lecture_counters (classLectureID, waitingQuestions)
        SELECT classLectureID, SUM(status = 'waiting') FROM questions GROUP BY classLectureID)",
};
} // namespace

// Has to run before anything reads or writes through the database; Service::start calls it right
// after opening the file, ahead of the Api and the Seeder, so seeded questions already pass
// through the triggers. A second run creates nothing new but still recounts, and that work grows
// with the users, questions, answers and notifications stored. The indexes that start with
// studentID, teacherID and userID let the per-user counts avoid a full table scan for each user.
void createSchema(Database& db)
{
    // The guard lives until the function returns, so it covers both the table loop and the
    // transaction, and nobody else who takes this lock gets in between them. The transaction
    // therefore starts while the lock is already held; a change to the locking in Database has to
    // keep that combination working.
    auto guard = db.lock();
    // The order in the array matters: a CREATE INDEX fails when its table does not exist yet, so
    // an index stands after its table. These statements run before the transaction below opens and
    // are not undone with it. A start that stops halfway can leave some tables behind, and the
    // next start passes over those and goes on with the rest. This loop also has to finish before
    // the counters, because a trigger can only be created on a table that exists.
    for (const char* sql : kTables)
        db.exec(sql);
    // The recount deletes the counters before it fills them again. In one transaction, a reader on
    // another connection sees the old counts or the new ones, not the empty tables in between. The
    // triggers become visible together with the counts they continue from, so no committed change
    // falls between counting and triggering.
    db.transaction([&] {
        // A comparison in SQL gives 1 or 0, so the triggers add it directly: waiting to solving
        // changes openQuestions by -1 + 1 = 0 and waitingQuestions by -1; solving to answered
        // takes 1 from openQuestions and adds 1 to answeredQuestions. INSERT OR IGNORE comes
        // before an addition because an UPDATE on a missing row changes nothing. The change
        // triggers subtract OLD and add NEW separately, so a row that moves to another user is
        // counted right for both. They fire only for the columns after UPDATE OF. An edited
        // trigger body needs a DROP TRIGGER first, or existing databases keep the former one.
        for (const char* sql : kCounters)
            db.exec(sql);
        // The conditions here must match those in the triggers, or the counts would shift at the
        // next start; 'deleted' and 'declined' questions count for neither user counter. Each
        // DELETE precedes its INSERT, since leftover rows would clash with the primary key. Every
        // user gets a row, with zeros if need be, but a lecture gets one only if it has questions:
        // statuses waiting, solving, waiting give 2, answered alone gives 0, and no questions give
        // no row. Users added later also have no row until a trigger makes one, so readers must
        // take a missing row as zero.
        for (const char* sql : kRecount)
            db.exec(sql);
    });
}

} // namespace kv
