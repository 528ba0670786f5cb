/*
 * Keeps one process-wide map from form name to creator; Register fills or clears it, and Create
 * calls the creator with the parent and names the new widget after the form unless the creator
 * named it already. A missing entry and a creator that gives nullptr both raise error 424.
 */
#include "FormFactory.h"

#include "AppInfo.h"
#include "DzError.h"

#include <QHash>
#include <QWidget>

namespace {

QHash<QString, FormFactory::Creator>& creators()
{
    static QHash<QString, FormFactory::Creator> map;
    return map;
}

} // namespace

void FormFactory::Register(const QString& formName, Creator creator)
{
    if (creator)
        creators().insert(formName, std::move(creator));
    else
        creators().remove(formName);
}

bool FormFactory::IsRegistered(const QString& formName)
{
    return creators().contains(formName);
}

QWidget* FormFactory::Create(const QString& formName, QWidget* parent)
{
    const auto it = creators().constFind(formName);
    if (it == creators().constEnd() || !*it)
        throw DzError(424, QStringLiteral("Object required: %1").arg(formName), AppProductName());
    QWidget* form = (*it)(parent);
    if (!form)
        throw DzError(424, QStringLiteral("Object required: %1").arg(formName), AppProductName());
    if (form->objectName().isEmpty())
        form->setObjectName(formName);
    return form;
}
