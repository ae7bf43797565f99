// Matrices against hand-worked values, the device transform with its
// half-pixel offset, view set-up and bounds, the cull rectangle, the world
// transforms and their stack, and the projections.
#include "GraphicsTestSupport.h"

#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Transform_State.h"

#include <cmath>

namespace {

using gfxtest::HeadlessRun;

// Elements run row by row, so 12 to 14 hold a translation. The checks do not stop at the first
// mismatch, and one run lists each element that differs.
void ExpectMatrix(const Matrix& got, const Matrix& expected, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got.m[i], expected.m[i], 1e-5) << what << " element " << i;
}

// A row vector through a matrix (x, y, z, 1).
void Apply(const Matrix& m, float& x, float& y, float& z, float& w)
{
    // The inputs are copied first because x, y and z are also the outputs. w is output only: its
    // incoming value is ignored and 1 is used, so callers can reuse it without a reset.
    const float in[4] = {x, y, z, 1.0f};
    float out[4] = {};
    // Each output sums the products of the input with one column. At counts rows and columns from
    // 1, hence the - 1 on the plain arrays. The fourth input of 1 is what brings in the
    // translation from row 4.
    for (int c = 1; c <= 4; ++c) {
        for (int r = 1; r <= 4; ++r)
            out[c - 1] += in[r - 1] * m.At(r, c);
    }
    // No division by w is done here; callers that need clip-space positions divide themselves.
    x = out[0];
    y = out[1];
    z = out[2];
    w = out[3];
}

TEST(Matrices, CamerasAndProjectionsMatchHandWorkedValues)
{
    Matrix m;
    // The eye looks straight along +z with +y up, so the axes stay as they are and row 4 is minus
    // the eye position: -320, -240, 16000.
    Matrix_LookAtLH(m, {320, 240, -16000}, {320, 240, 0}, {0, 1, 0});
    ExpectMatrix(m, Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -320, -240, 16000, 1}}, "look at");

    // The negative height turns y over. Depth maps the near plane to 0 and the far plane to 1: z =
    // 1 gives 1/31999 - 1/31999, and z = 32000 gives 31999/31999.
    Matrix_BuildOrtho(m, 640, -480, 1, 32000);
    ExpectMatrix(m, Matrix{{2.0f / 640, 0, 0, 0, 0, -2.0f / 480, 0, 0, 0, 0, 1.0f / 31999, 0, 0, 0, -1.0f / 31999, 1}},
                 "ortho");

    // The size is that of the view at the near plane, so x scales by 2 * 1 / 1 and y by 2 / 0.75.
    // The 1 in element 11 copies z into w for the perspective division.
    Matrix_PerspectiveLH(m, 1, 0.75f, 1, 32000);
    ExpectMatrix(m, Matrix{{2, 0, 0, 0, 0, 2 / 0.75f, 0, 0, 0, 0, 32000.0f / 31999, 1, 0, 0, -32000.0f / 31999, 0}},
                 "perspective");

    // This angle is in radians, unlike those of the rotations. Half of it is 45 degrees, whose
    // cotangent is 1 for y; the aspect of 2 halves that for x.
    Matrix_PerspectiveFovLH(m, static_cast<float>(M_PI / 2), 2, 1, 10);
    ExpectMatrix(m, Matrix{{0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 10.0f / 9, 1, 0, 0, -10.0f / 9, 0}}, "field of view");
}

TEST(Matrices, RotationsTurnTheWayTheEngineTurns)
{
    Matrix z;
    Matrix_RotationZ(z, 90);
    float x = 1, y = 0, depth = 0, w = 0;
    Apply(z, x, y, depth, w);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, -1, 1e-6) << "+x turns towards -y";

    Matrix axis;
    // A length of 5 makes the in-place normalising visible, and it would also distort the matrix
    // if the length were not taken out.
    Vec3 zAxis{0, 0, 5};
    Matrix_RotationAxis(axis, zAxis, -90);
    EXPECT_NEAR(zAxis.z, 1.0f, 1e-6) << "the axis is normalised in place";
    ExpectMatrix(axis, z, "axis rotation by minus the angle");

    Matrix rx, ry;
    Matrix_RotationX(rx, 90);
    Matrix_RotationY(ry, 90);
    // The other two axes follow the same sense: a quarter turn about x takes +y to -z, and one
    // about y takes +z to -x.
    x = 0, y = 1, depth = 0;
    Apply(rx, x, y, depth, w);
    EXPECT_NEAR(depth, -1, 1e-6);
    x = 0, y = 0, depth = 1;
    Apply(ry, x, y, depth, w);
    EXPECT_NEAR(x, -1, 1e-6);
}

TEST(Matrices, InverseAndProductOrder)
{
    Matrix t, s, ts;
    Matrix_Identity(t);
    t.At(4, 1) = 5;
    t.At(4, 2) = 6;
    t.At(4, 3) = 7;
    Matrix_Identity(s);
    s.At(1, 1) = s.At(2, 2) = s.At(3, 3) = 2;
    // The origin tells the two orders apart: moving first and then doubling gives (10, 12, 14),
    // while doubling first would leave (5, 6, 7).
    Matrix_Multiply(ts, t, s);
    float x = 0, y = 0, z = 0, w = 0;
    Apply(ts, x, y, z, w);
    EXPECT_FLOAT_EQ(x, 10) << "the translation applies first";
    EXPECT_FLOAT_EQ(z, 14);

    // The inverse overwrites its argument, so a copy is inverted and ts stays available for the
    // product.
    Matrix inverse = ts, product, identity;
    ASSERT_TRUE(Matrix_Inverse(inverse));
    Matrix_Multiply(product, ts, inverse);
    Matrix_Identity(identity);
    ExpectMatrix(product, identity, "matrix times its inverse");

    Matrix singular;
    // The 3 in row 4 makes a matrix that was reset to zero or identity on failure differ from the
    // copy taken before the call.
    singular.At(4, 4) = 1;
    singular.At(4, 1) = 3;
    const Matrix before = singular;
    EXPECT_FALSE(Matrix_Inverse(singular));
    ExpectMatrix(singular, before, "a singular matrix is left alone");
}

TEST(ViewBounds, CoverTheViewTurnedOrNot)
{
    struct Case
    {
        float x, y, w, h, angle;
        int32_t left, top, right, bottom;
    };
    // Edges with a fraction are widened to whole numbers: 10.5 gives 9 on the left and 10.5 + 100
    // gives 111 on the right. The turned view keeps its centre (100, 50), so it spans about 50 to
    // 150 across and -50 to 150 down.
    const Case cases[] = {
        {0, 0, 640, 480, 0, 0, 0, 640, 480},
        {10.5f, 20.2f, 100, 50, 0, 9, 19, 111, 71},
        // Width and height swap; the degree constant leaves cos 90 degrees a
        // hair above 0, which the truncation shows on the left.
        {0, 0, 200, 100, 90, 49, -50, 150, 150},
        {0, 0, 200, 100, 0.0005f, 0, 0, 200, 100}, // below a thousandth of a degree: straight
    };
    for (const Case& c : cases) {
        // The bounds land in the shared view state, so each case must overwrite all four edges
        // left by the one before.
        GR_SetViewBounds(c.x, c.y, c.w, c.h, c.angle);
        EXPECT_EQ(Transform.GR_ViewState.left, c.left) << c.angle << " " << c.x;
        EXPECT_EQ(Transform.GR_ViewState.top, c.top) << c.angle << " " << c.x;
        EXPECT_EQ(Transform.GR_ViewState.right, c.right) << c.angle << " " << c.x;
        EXPECT_EQ(Transform.GR_ViewState.bottom, c.bottom) << c.angle << " " << c.x;
    }
}

class Transforms : public HeadlessRun
{
protected:
    // The 640 by 480 target is what the half-pixel values 1/640 and 1/480 in the tests rest on.
    // The matrix stack is emptied because the stack test counts its pushes from zero.
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(640, 480);
        GR_TransformStackClear();
    }
};

TEST_F(Transforms, TheDefaultViewMapsTheRoomOntoTheTargetWithTheHalfPixel)
{
    EXPECT_TRUE(Transform.GR_Projection.orthographic);
    Matrix projection;
    GR_D3D_GetMatrix(MATRIX_PROJECTION, projection);
    // Clip space is 2 wide, so a pixel is 2/640 and half of one is 1/640. The offset goes left and
    // up, which is negative in x and positive in y.
    EXPECT_FLOAT_EQ(projection.At(4, 1), -1.0f / 640);
    EXPECT_FLOAT_EQ(projection.At(4, 2), 1.0f / 480);

    float x = 0, y = 0, z = 0, w = 0;
    Apply(Transform.TransformMatrices[MATRIX_WORLD_VIEW_PROJECTION], x, y, z, w);
    EXPECT_NEAR(x / w, -1.0 - 1.0 / 640, 1e-5) << "room (0, 0) at the top-left";
    EXPECT_NEAR(y / w, 1.0 + 1.0 / 480, 1e-5);
    x = 640, y = 480, z = 0;
    Apply(Transform.TransformMatrices[MATRIX_WORLD_VIEW_PROJECTION], x, y, z, w);
    EXPECT_NEAR(x / w, 1.0 - 1.0 / 640, 1e-5) << "room y downwards";
    EXPECT_NEAR(y / w, -1.0 + 1.0 / 480, 1e-5);

    // Without the half-pixel flag a projection is stored as given.
    Transform.GR_Projection.halfPixel = false;
    Matrix identity;
    Matrix_Identity(identity);
    // With the flag on, row 4 would come back as -1/640 and 1/480, so an unchanged identity shows
    // that no offset was added.
    GR_D3D_SetMatrix(MATRIX_PROJECTION, identity);
    GR_D3D_GetMatrix(MATRIX_PROJECTION, projection);
    ExpectMatrix(projection, identity, "stored as given");
    Transform.GR_Projection.halfPixel = true;
}

TEST_F(Transforms, ThreeDViewsArePerspectiveUnlessAskedOtherwise)
{
    GR_3D_SetMode(true);
    // The view set-up picks the projection from the 3D settings, so it is called again after each
    // change of them.
    GR_SetupView(0, 0, 640, 480, 0);
    EXPECT_FALSE(Transform.GR_Projection.orthographic);
    // This element copies depth into w in a perspective matrix and is 0 in an orthographic one.
    EXPECT_FLOAT_EQ(Transform.TransformMatrices[MATRIX_PROJECTION].At(3, 4), 1.0f);
    GR_3D_SetPerspective(false);
    GR_SetupView(0, 0, 640, 480, 0);
    EXPECT_TRUE(Transform.GR_Projection.orthographic);
    EXPECT_FLOAT_EQ(Transform.TransformMatrices[MATRIX_PROJECTION].At(2, 2), 2.0f / 480) << "room y upwards in 3D";
    GR_3D_SetMode(false);
}

TEST_F(Transforms, TheCullRectangleFollowsTheInverseWorld)
{
    GR_SetViewBounds(0, 0, 640, 480, 0);
    GR_TransformSetScaling(2, 2, 1);
    // The bounds go through the inverse of the world scale: 640 / 2 = 320 and 480 / 2 = 240. The
    // update also clears the changed flag.
    GR_UpdateCullRect();
    EXPECT_EQ(Transform.GR_ViewState.cullLeft, 0);
    EXPECT_EQ(Transform.GR_ViewState.cullRight, 320);
    EXPECT_EQ(Transform.GR_ViewState.cullBottom, 240);
    EXPECT_FALSE(Transform.GR_ViewState.changed);

    // Nothing happens until the view changes again.
    Transform.GR_ViewState.cullRight = 7;
    // The 7 is a marker: a recalculation would put 320 back.
    GR_UpdateCullRect();
    EXPECT_EQ(Transform.GR_ViewState.cullRight, 7);

    // A world of scale 0 cannot be inverted and is used as it is.
    GR_TransformSetScaling(0, 0, 0);
    // Setting the world raised the changed flag again, otherwise the 7 would remain. The zero
    // world itself is applied to the bounds, giving 640 * 0 = 0.
    GR_UpdateCullRect();
    EXPECT_EQ(Transform.GR_ViewState.cullLeft, 0);
    EXPECT_EQ(Transform.GR_ViewState.cullRight, 0);
    EXPECT_EQ(Transform.GR_ViewState.cullBottom, 0);
}

TEST_F(Transforms, WorldStepsApplyAfterTheExistingTransform)
{
    GR_TransformSetTranslation(10, 0, 0);
    GR_TransformAddScaling(2, 3, 1);
    float x = 1, y = 1, z = 0;
    // The vertex is moved, then scaled: (1 + 10) * 2 = 22. The opposite order would give 1 * 2 +
    // 10 = 12.
    GR_TransformVertex(x, y, z);
    EXPECT_FLOAT_EQ(x, 22);
    EXPECT_FLOAT_EQ(y, 3);

    GR_TransformSetRotationAxis(0, 0, 1, 90);
    // A copy is needed because the next call replaces the world. Here +90 about z matches the z
    // rotation, whereas Matrix_RotationAxis needs -90 for the same turn.
    const Matrix axis = Transform.TransformMatrices[MATRIX_WORLD];
    GR_TransformSetRotationZ(90);
    ExpectMatrix(Transform.TransformMatrices[MATRIX_WORLD], axis, "every built-in rotation turns the same way");
    GR_TransformAddTranslation(0, 0, 5);
    x = 1, y = 0, z = 0;
    GR_TransformVertex(x, y, z);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, -1, 1e-6);
    EXPECT_FLOAT_EQ(z, 5);
    GR_TransformSetIdentity();
    x = 4, y = 5, z = 6;
    GR_TransformVertex(x, y, z);
    EXPECT_FLOAT_EQ(x, 4);
}

TEST_F(Transforms, TheStackHoldsFiftyOneMatrices)
{
    EXPECT_TRUE(GR_TransformStackEmpty());
    // The 3 is a marker that shows the failed calls on an empty stack leave the world alone.
    GR_TransformSetTranslation(3, 0, 0);
    EXPECT_FALSE(GR_TransformStackTop()) << "empty";
    EXPECT_FLOAT_EQ(Transform.TransformMatrices[MATRIX_WORLD].At(4, 1), 3) << "the world stays";
    EXPECT_FALSE(GR_TransformStackPop());
    EXPECT_FALSE(GR_TransformStackDiscard());
    // Each matrix carries its own index as its x translation, 0 to 50, so later reads show which
    // entry came back.
    for (int i = 0; i < 51; ++i) {
        GR_TransformSetTranslation(static_cast<float>(i), 0, 0);
        EXPECT_TRUE(GR_TransformStackPush()) << i;
    }
    EXPECT_FALSE(GR_TransformStackPush()) << "the 52nd";
    // The world and the flag are reset so that both effects of GR_TransformStackTop can be seen.
    GR_TransformSetIdentity();
    Transform.GR_ViewState.changed = false;
    EXPECT_TRUE(GR_TransformStackTop());
    EXPECT_FLOAT_EQ(Transform.TransformMatrices[MATRIX_WORLD].At(4, 1), 50);
    EXPECT_TRUE(Transform.GR_ViewState.changed);
    // Top left entry 50 in place, so the discard drops 50 and the pop loads 49. Had Top removed
    // it, the pop would load 48.
    EXPECT_TRUE(GR_TransformStackDiscard());
    EXPECT_TRUE(GR_TransformStackPop());
    EXPECT_FLOAT_EQ(Transform.TransformMatrices[MATRIX_WORLD].At(4, 1), 49);
    GR_TransformStackClear();
    EXPECT_TRUE(GR_TransformStackEmpty());
}

TEST_F(Transforms, ProjectionsSetTheirKindPlanesAndCulling)
{
    GR_3D_SetProjectionOrtho(0, 0, 320, 240, 0);
    EXPECT_TRUE(Transform.GR_Projection.orthographic);
    EXPECT_TRUE(Transform.GR_Projection.noCull);
    EXPECT_FLOAT_EQ(Transform.GR_Projection.farPlane, 32000);
    float x = 0, y = 0, z = 0, w = 0;
    Apply(Transform.TransformMatrices[MATRIX_WORLD_VIEW_PROJECTION], x, y, z, w);
    // The offset stays 1/640 although the view is only 320 wide: it follows the target's pixels,
    // not the view's.
    EXPECT_NEAR(x / w, -1.0 - 1.0 / 640, 1e-5);

    GR_3D_SetProjectionExt(0, 0, -10, 0, 0, 0, 0, 1, 0, 90, 1.5f, 2, 500);
    EXPECT_FALSE(Transform.GR_Projection.orthographic);
    EXPECT_FALSE(Transform.GR_Projection.noCull);
    EXPECT_FLOAT_EQ(Transform.GR_Projection.nearPlane, 2);
    EXPECT_FLOAT_EQ(Transform.GR_Projection.farPlane, 500);

    // The copy holds the projection with planes 2 and 500, which a change of camera must not
    // disturb.
    const Matrix projection = Transform.TransformMatrices[MATRIX_PROJECTION];
    GR_3D_SetProjection(1, 2, 3, 0, 0, 0, 0, 1, 0);
    ExpectMatrix(Transform.TransformMatrices[MATRIX_PROJECTION], projection, "the camera alone");

    GR_3D_SetProjectionPerspective(0, 0, 320, 240, 0);
    EXPECT_FALSE(Transform.GR_Projection.orthographic);
    // The near plane returns to 1 instead of keeping the 2 set above.
    EXPECT_FLOAT_EQ(Transform.GR_Projection.nearPlane, 1);
}

} // namespace
