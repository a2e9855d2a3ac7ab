#include "modplatform/ResourceAPI.h"

#include "core/AppServices.h"
#include "core/text/Json.h"
#include "net/ApiHeaderProxy.h"
#include "net/NetJob.h"

namespace {

// A job that succeeds only when its reply describes a project.
class ProjectInfoJob : public NetJob {
public:
    using Parse = std::function<Expected<void>()>;
    ProjectInfoJob(const QString &name, QNetworkAccessManager *network, Parse parse)
        : NetJob(name, network), m_parse(std::move(parse))
    {
    }

protected:
    void emitSucceeded() override
    {
        const auto parsed = m_parse();
        if (parsed)
            NetJob::emitSucceeded();
        else
            NetJob::emitFailed(parsed.error());
    }

private:
    Parse m_parse;
};

} // namespace

ResourceAPI::ProjectInfo ResourceAPI::projectInfoTask(const QString &projectId, bool, bool) const
{
    auto pack = std::make_shared<ModPlatform::IndexedPack>();
    pack->addonId = projectId;
    pack->provider = provider();
    auto [request, bytes] = Net::Request::makeByteArrayDownload(projectInfoUrl(projectId));
    request->attachHeaderProxy(std::make_unique<Net::ApiHeaderProxy>());
    AppServices *services = AppServices::instance();
    auto parse = [this, pack, bytes = bytes]() -> Expected<void> {
        const auto reply = Json::parseObjectOrError(*bytes, QStringLiteral("Project information"));
        if (!reply)
            return Unexpected(reply.error());
        return loadProject(*reply, *pack);
    };
    NetJob::Ptr job(new ProjectInfoJob(QStringLiteral("%1::GetProject").arg(projectId),
                                       services ? services->network() : nullptr, std::move(parse)));
    job->addRequest(request);
    return {job, pack};
}
