/*
 * Decodes a Ploi site from JSON, answers whether it can be deployed now, makes copies with a new
 * deploy state and hashes every field. Only id, server_id and domain are required; the PHP version
 * comes from php_version and the project type.
 */
#include "kit/ploi/Site.h"

#include "kit/ploi/DateParsing.h"
#include "kit/ploi/JsonRead.h"

#include <QJsonObject>

namespace vantry {

namespace {

std::optional<QString> phpVersionOf(const QJsonObject &o, const std::optional<QString> &projectType)
{
    // Node.js sites report no PHP version, whatever php_version holds; the type is compared
    // case-insensitively.
    if (projectType && projectType->toLower() == u"nodejs")
        return std::nullopt;
    const QJsonValue value = o.value(u"php_version");
    if (value.isString())
        return value.toString();
    // A numeric version is written with one decimal; e.g. 8 gives "8.0" and 8.3 gives "8.3".
    if (value.isDouble())
        return QString::asprintf("%.1f", value.toDouble());
    return std::nullopt;
}

} // namespace

std::optional<Site> Site::decode(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject o = json.toObject();
    const auto id = json::integer(o.value(u"id"));
    const auto serverID = json::integer(o.value(u"server_id"));
    const auto domain = json::string(o.value(u"domain"));
    if (!id || !serverID || !domain)
        return std::nullopt;
    const auto projectType = json::string(o.value(u"project_type"));
    return Site{
        .id = *id,
        .serverID = *serverID,
        .domain = *domain,
        .status = SiteStatus::parse(json::string(o.value(u"status")).value_or(QString())),
        .lastDeployAt = parseDate(json::string(o.value(u"last_deploy_at"))),
        .hasRepository = json::boolean(o.value(u"has_repository")).value_or(false),
        .projectType = projectType,
        .phpVersion = phpVersionOf(o, projectType),
        .quickDeploy = json::boolean(o.value(u"quick_deploy")).value_or(false),
    };
}

bool Site::canDeploy() const
{
    // WordPress sites are excluded even with a repository, and a site already deploying cannot
    // start another deploy.
    const bool wordpress = projectType && projectType->toLower() == u"wordpress";
    return hasRepository && !wordpress && status.kind() != SiteStatus::deploying;
}

Site Site::withDeployState(const SiteStatus &newStatus, const std::optional<QDateTime> &deployAt) const
{
    // Only status and last deploy time change; the original is left as it is.
    Site copy = *this;
    copy.status = newStatus;
    copy.lastDeployAt = deployAt;
    return copy;
}

size_t qHash(const Site &s, size_t seed)
{
    return qHashMulti(seed, s.id, s.serverID, s.domain, s.status, optionalHash(s.lastDeployAt), s.hasRepository,
                      optionalHash(s.projectType), optionalHash(s.phpVersion), s.quickDeploy);
}

} // namespace vantry
