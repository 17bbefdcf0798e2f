#include "studio/export/MovieProperties.h"

#include <utility>

namespace studio {

void loadMovieProperties(const foundation::BackgroundTask& task, const platform::MovieReader& reader,
                         std::filesystem::path movie,
                         std::function<void(MoviePropertiesResult)> done) {
    foundation::runOffMain(
        task, [&reader, movie = std::move(movie)] { return reader.probe(movie); },
        [done = std::move(done)](MoviePropertiesResult result) { done(std::move(result)); });
}

}  // namespace studio
