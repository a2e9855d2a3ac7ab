/*
 * Maps the kind of a recognised pack to the task that installs it, passing the request's fields on
 * unchanged. Both tasks get the same instance list, in which an update finds its instance.
 */
#include "modplatform/modpacks/PlatformPackHandOver.h"

#include "modplatform/flame/FlameCreationTask.h"
#include "modplatform/modrinth/ModrinthCreationTask.h"

shared_qobject_ptr<InstanceTask> PlatformPackHandOver::creationTask(const PackHandOverRequest &request)
{
    if (request.kind == PackKind::Flame)
        return makeShared<FlameCreationTask>(request.stagingPath, request.trustedSource, request.globalSettings,
                                             m_instanceList, request.packId, request.packVersionId, request.overrideId);
    // A kind without an installer here gives null, which the caller has to expect.
    if (request.kind != PackKind::Modrinth)
        return nullptr;
    return makeShared<ModrinthCreationTask>(request.stagingPath, request.trustedSource, request.globalSettings,
                                            m_instanceList, request.packId, request.packVersionId,
                                            request.overrideId);
}
