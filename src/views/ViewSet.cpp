/*
 * Builds and manages the four views of a composite viewer. makeGraphicsWindow turns a rectangle
 * and the global display settings into a Qt-backed window. attachView gives each view a scene root
 * whose child 0 is a screen-fixed title branch and whose child 1 is an empty model group, and
 * modelGroupOf, showInView and ViewSet's methods all rely on that layout. ViewSet::build creates
 * the windows, manipulators and titles and attaches the views in Index order. It then reparents
 * the preview widget, lays out the other three widgets, and hangs the pixel-size callback on the
 * distance view's model group. Every other ViewSet method indexes arrays that build fills, so
 * build has to run first.
 */
#include "views/ViewSet.h"

#include <osg/DisplaySettings>
#include <osg/MatrixTransform>
#include <osg/Projection>
#include <osgViewer/ViewerEventHandlers>

#include <QGridLayout>
#include <QWidget>

osg::ref_ptr<MyGraphicsWindow> makeGraphicsWindow(
    int x, int y, int width, int height, const std::string& name, bool windowDecoration)
{
    // Alpha, stencil and multisample settings come from the global DisplaySettings, and MyGLWidget
    // copies them into its surface format.
    osg::DisplaySettings* settings = osg::DisplaySettings::instance().get();
    osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits;
    traits->windowName = name;
    traits->windowDecoration = windowDecoration;
    traits->x = x;
    traits->y = y;
    traits->width = width;
    traits->height = height;
    // The widget draws into a single framebuffer object that Qt composes.
    traits->doubleBuffer = false;
    traits->alpha = settings->getMinimumNumAlphaBits();
    traits->stencil = settings->getMinimumNumStencilBits();
    // Sample buffers are switched on whenever any multisampling is requested.
    traits->sampleBuffers = settings->getMultiSamples() != 0 ? 1 : 0;
    traits->samples = settings->getNumMultiSamples();
    return new MyGraphicsWindow(traits.get());
}

MyGLWidget* attachView(osgViewer::CompositeViewer& viewer, MyGraphicsWindow& graphicsWindow,
    osgGA::CameraManipulator* manipulator, osgText::Text* title)
{
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
    viewer.addView(view.get());

    const osg::GraphicsContext::Traits* traits = graphicsWindow.getTraits();
    const double width = traits->width;
    const double height = traits->height;
    osg::Camera* camera = view->getCamera();
    camera->setGraphicsContext(&graphicsWindow);
    // Viewport and aspect ratio come from the traits at creation: 100 x 100 gives an aspect of
    // 1.0. Later sizes arrive through the window's resized call.
    camera->setViewport(new osg::Viewport(0, 0, width, height));
    camera->setProjectionMatrixAsPerspective(30.0, width / height, 1.0, 10000.0);

    title->setCharacterSize(20.0f);
    title->setCharacterSizeMode(osgText::Text::SCREEN_COORDS);
    title->setDrawMode(osgText::Text::TEXT);
    title->setAlignment(osgText::Text::LEFT_TOP);
    // Under ortho2D(0, width, 0, height), a LEFT_TOP text at (0, height) hangs from the top-left
    // corner: with a height of 650 it sits at y = 650.
    title->setPosition(osg::Vec3(0.0f, static_cast<float>(height), 0.0f));
    title->setColor(osg::Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    // With depth testing off, the title is drawn over the model, whatever the model's depth.
    title->getOrCreateStateSet()->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);

    osg::ref_ptr<osg::Geode> titleGeode = new osg::Geode;
    titleGeode->addDrawable(title);
    // The bound of screen-sized text follows whichever camera drew it last, so culling
    // would drop the title of one view now and then.
    title->setCullingActive(false);
    titleGeode->setCullingActive(false);
    osg::ref_ptr<osg::Projection> projection
        = new osg::Projection(osg::Matrix::ortho2D(0.0, width, 0.0, height));
    projection->addChild(titleGeode.get());
    osg::ref_ptr<osg::MatrixTransform> titleBranch = new osg::MatrixTransform;
    titleBranch->setMatrix(osg::Matrix::identity());
    // An absolute frame with an identity matrix drops the view matrix, so the camera manipulator
    // never moves the title.
    titleBranch->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
    titleBranch->addChild(projection.get());

    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(titleBranch.get());
    // The model group is child 1 of the root, the position modelGroupOf looks for.
    root->addChild(new osg::Group);
    view->setSceneData(root.get());

    view->addEventHandler(new osgViewer::StatsHandler);
    // Passing true moves the new manipulator to its home position straight away.
    view->setCameraManipulator(manipulator, true);
    return graphicsWindow.widget();
}

osg::Group* modelGroupOf(osgViewer::View& view)
{
    // Returns null when there is no scene, when the root is not a group, when it has fewer than
    // two children, or when child 1 is not a group.
    osg::Group* root = view.getSceneData() ? view.getSceneData()->asGroup() : nullptr;
    return root && root->getNumChildren() > 1 ? root->getChild(1)->asGroup() : nullptr;
}

void showInView(osgViewer::View& view, osg::Node* node)
{
    osg::Group* group = modelGroupOf(view);
    if (!group)
        return;
    // Every old child is removed, so a view shows at most one node, and a null node leaves the
    // view empty.
    group->removeChildren(0, group->getNumChildren());
    if (node)
        group->addChild(node);
}

void ViewSet::build(osgViewer::CompositeViewer& viewer, QWidget* parent, const osg::Vec4& background)
{
    // The three embedded windows start at 100 x 100, and the layout resizes them later; only the
    // preview is a decorated 1000 x 650 window.
    _windows[Working] = makeGraphicsWindow(0, 0, 100, 100, "", false);
    _windows[Distance] = makeGraphicsWindow(0, 0, 100, 100, "", false);
    _windows[Comparison] = makeGraphicsWindow(0, 0, 100, 100, "", false);
    _windows[Preview] = makeGraphicsWindow(100, 100, 1000, 650, "Preview", true);

    workingManipulator = new osgGA::TrackballManipulator;
    distanceManipulator = new osgGA::TrackballManipulator;
    comparisonManipulator = new osgGA::TrackballManipulator;
    workingTitle = new osgText::Text;
    distanceTitle = new osgText::Text;
    comparisonTitle = new osgText::Text;
    previewTitle = new osgText::Text;
    workingTitle->setText("Working view");
    distanceTitle->setText("Set distance view");
    comparisonTitle->setText("Comparing view - original model");
    previewTitle->setText("Preview");

    struct ViewParts {
        osgGA::CameraManipulator* manipulator;
        osgText::Text* title;
        MyGLWidget** widget;
    };
    // The entries must follow the Index order, because the loop uses the same i for _windows and
    // _views. The preview's manipulator is held only by its view.
    const ViewParts parts[Count] = {
        { workingManipulator.get(), workingTitle.get(), &workingWidget },
        { distanceManipulator.get(), distanceTitle.get(), &distanceWidget },
        { comparisonManipulator.get(), comparisonTitle.get(), &comparisonWidget },
        { new osgGA::TrackballManipulator, previewTitle.get(), &previewWidget },
    };
    for (int i = 0; i < Count; ++i) {
        const ViewParts& view = parts[i];
        *view.widget = attachView(viewer, *_windows[i], view.manipulator, view.title);
        // attachView has just added this view, so it is the last one in the viewer.
        _views[i] = viewer.getView(static_cast<unsigned int>(viewer.getNumViews() - 1));
    }
    // Owned by the main window but still a window of its own; Qt deletes it after the
    // viewer has closed its context.
    previewWidget->setParent(parent, Qt::Window);
    // This gives the preview the same rectangle as its graphics window's traits.
    previewWidget->setGeometry(100, 100, 1000, 650);

    // This has to come after the loop, because setBackground walks _views and skips entries that
    // are still null.
    setBackground(background);

    // The working view fills the top row, and the distance and comparison views share the row
    // below; the preview is not part of the layout.
    centralWidget = new QWidget(parent);
    auto* outer = new QGridLayout(centralWidget);
    outer->addWidget(workingWidget, 0, 0);
    auto* inner = new QGridLayout;
    inner->addWidget(distanceWidget, 0, 0);
    inner->addWidget(comparisonWidget, 0, 1);
    outer->addLayout(inner, 1, 0);

    // The distance view's model group exists because attachView created it. The callback measures
    // that group on every cull.
    modelGroup(Distance)->setCullCallback(pixelSizeCallback.get());
}

MyGLWidget* ViewSet::widget(int index) const
{
    // The index is not range-checked; callers pass Index values from 0 to 3.
    return _windows[index] ? _windows[index]->widget() : nullptr;
}

bool ViewSet::anyDrawable() const
{
    // A window counts only if its widget exists, has a context and is visible.
    for (const auto& window : _windows)
        if (window && window->valid())
            return true;
    return false;
}

void ViewSet::setBackground(const osg::Vec4& colour)
{
    for (const auto& view : _views)
        if (view)
            view->getCamera()->setClearColor(colour);
}

void ViewSet::setRenderMode(osg::PolygonMode::Mode mode)
{
    // One PolygonMode object serves all views and covers both faces. modelGroupOf is dereferenced
    // without a check, which holds for views built by attachView.
    osg::ref_ptr<osg::PolygonMode> polygonMode
        = new osg::PolygonMode(osg::PolygonMode::FRONT_AND_BACK, mode);
    for (const auto& view : _views)
        if (view)
            modelGroupOf(*view)->getOrCreateStateSet()->setAttributeAndModes(
                polygonMode.get(), osg::StateAttribute::ON);
}

void ViewSet::show(int index, osg::Node* node, bool resetCamera)
{
    osgViewer::View* target = _views[index].get();
    showInView(*target, node);
    // Setting the same manipulator again with reset on sends it home, framing the node that was
    // just shown.
    if (resetCamera)
        target->setCameraManipulator(target->getCameraManipulator(), true);
}
