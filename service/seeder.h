#pragma once
// Demo data for --seed: classes, lectures and topics, 81 cities, demo accounts, questions with photos,
// credit offers, ranking pictures and prepaid codes. Runs once per database.
#include "database.h"
#include "mediaStore.h"

#include <string>
#include <vector>

namespace kv {

class Seeder {
public:
    Seeder(Database& db, MediaStore& media) : m_db(db), m_media(media) {}
    // Fills an empty database; returns false when it was seeded already.
    bool seed();
    // Adds count waiting and answered questions of the demo student (for load measurements).
    void addQuestions(int count);
    [[nodiscard]] std::vector<std::string> unusedPrepaidCodes();

private:
    void seedCatalogue();
    void seedAccounts();
    void seedQuestions();
    void seedOffers();
    std::string picture(const std::string& folder, const std::string& title, const std::string& subtitle, int w, int h,
                        int r, int g, int b, bool homework = false);

    Database& m_db;
    MediaStore& m_media;
};

} // namespace kv
