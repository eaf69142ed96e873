// libFuzzer target for the dialect translator: any text either translates or
// is refused with DbError; tokens always give the input back; and without
// bracketed names no double-quoted token survives translation (SQLite would
// read one as a name).
#include "catalog/DatabaseUtils.h"
#include "catalog/JetSql.h"
#include "catalog/SqlTokens.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    try {
        std::string joined;
        for (const quendra::SqlToken& token : quendra::TokenizeSql(input))
            joined += token.text;
        if (joined != input)
            std::abort();
        const std::string translated = quendra::TranslateJetSql(input);
        if (input.find('[') != std::string::npos)
            return 0;
        for (const quendra::SqlToken& token : quendra::TokenizeSql(translated))
            if (token.kind == quendra::SqlTokenKind::DoubleText)
                std::abort();
    } catch (const quendra::DbError&) {
    }
    return 0;
}
