// What the menus can rely on from the advert managers before their start-up has finished (the
// only state this build has): every request returns at once and changes nothing.

#include <gtest/gtest.h>

#include "services/ads/AdMob_Manager.h"
#include "services/ads/IAS_Manager.h"
#include "services/ads/RatingPopupManager.h"
#include "services/ads/showBanner.h"
#include "tests/game/flow/GameFixture.h"

namespace game::test {
namespace {

using services::AdMob_Manager;
using services::IAS_Manager;

// Calls the advert managers' public requests while start-up is unfinished and checks that their
// flags and the reward count stay untouched. The other tests pin down which copy holds a manager's
// static slot when a second one appears, and whether the later object survives.
class AdvertEntryPoints : public GameFixture {
protected:
    // These slots are static and the shared reset of process state does not cover them, so a
    // pointer left here would reach the next test.
    void TearDown() override {
        AdMob_Manager::instance.reset();
        IAS_Manager::instance.reset();
        services::RatingPopupManager::instance.reset();
        GameFixture::TearDown();
    }
};

TEST_F(AdvertEntryPoints, RequestsBeforeStartUpShowNothing) {
    auto* ads = make("Services")->addComponent<AdMob_Manager>();
    int rewards = 0;
    engine::Connection c =
        AdMob_Manager::OnRewardAdRewarded.subscribe([&](const services::Reward&) { ++rewards; });

    ads->LoadInterstitialAd(false, true);
    ads->ShowInterstitialAd(true, 0);
    ads->ShowRewardAd(0);
    ads->LoadBannerAd(services::BannerSizeType::SMARTBANNER, services::AdPosition::Bottom, true, 0);
    make("BannerScreen")->addComponent<services::showBanner>();
    IAS_Manager::RefreshBanners(services::IASAdSize::Square);
    // Gives requests that act some frames later the time to show an effect.
    step(300);

    EXPECT_FALSE(ads->isAdMobInitialized);
    // Using at() also demands that an entry for the first unit exists already; an empty list would
    // throw.
    EXPECT_FALSE(ads->intIsReady.at(0));
    EXPECT_FALSE(ads->bannerIsVisible.at(0));
    EXPECT_EQ(rewards, 0);
}

TEST_F(AdvertEntryPoints, FirstManagerKeepsTheSlot) {
    auto* first = make("Services")->addComponent<AdMob_Manager>();
    auto* rating = make("Services")->addComponent<services::RatingPopupManager>();
    engine::GameObject* later = make("Services2");
    later->addComponent<AdMob_Manager>();
    later->addComponent<services::RatingPopupManager>();
    step();
    EXPECT_EQ(AdMob_Manager::instance.get(), first);
    EXPECT_EQ(services::RatingPopupManager::instance.get(), rating);
    EXPECT_FALSE(later->isDestroyed()) << "these managers leave later copies alone";
}

// Unlike the two managers above, this one removes the whole later object; the frame before the
// checks lets that happen.
TEST_F(AdvertEntryPoints, SecondCrossPromotionManagerDestroysItself) {
    auto* first = make("Services")->addComponent<IAS_Manager>();
    engine::GameObject* later = make("Services2");
    later->addComponent<IAS_Manager>();
    step();
    EXPECT_TRUE(later->isDestroyed());
    EXPECT_EQ(IAS_Manager::instance.get(), first);
}

} // namespace
} // namespace game::test
